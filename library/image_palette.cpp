/*
 * Keeps a palette of picture paths, each with a square 24-bit thumbnail, bound to a caller-owned
 * path buffer that names the chosen picture. InitImage must run first: it sizes every thumbnail
 * and both work images and fixes the cache folder, and until then BuildThumbnail only records item
 * states. Add, DeleteCurrent, Load and the shift and move hooks keep thumbnail_, path_ and state_
 * aligned by index, and StoreCache rewrites the per-index cache files so each one matches the item
 * now at that index. SetBound writes the bound buffer, and SyncWithCurrentImage reads it back to
 * select or add the matching item.
 */
#include "library/image_palette.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/rastra_loader.h"
#include "engine/rect.h"
#include "engine/utilities.h"
#include "filter/state_file.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

// Does nothing unless the image has content and is 24 bits deep.
void FillCheckerboard(IMAGE& thumbnail) {
    if (!thumbnail.HasContent() || thumbnail.Depth() != 24) return;
    const int width = thumbnail.Width(), height = thumbnail.Height();
    for (int y = 0; y < height; ++y) {
        uint8_t* p = thumbnail.Pixel(y, 0);
        for (int x = 0; x < width; ++x, p += 3) {
            // Example: x=5, y=1 gives (5>>2)&1 = 1 and (1>>2)&1 = 0, which differ, so the pixel is
            // light; at x=5, y=5 both bits are 1, so it is dark.
            int grey = ((x >> 2) & 1) != ((y >> 2) & 1) ? kThumbnailLight : kThumbnailDark;
            // Edge pixels are overwritten after the square test, so the frame wins over the
            // squares.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) grey = kThumbnailFrame;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
        }
    }
}

ImagePalette::ImagePalette() = default;
ImagePalette::~ImagePalette() = default;

void ImagePalette::InitImage(const std::string& settingsFile, const std::string& folder,
                             const std::string& section, char* currentImagePath, int minCount, int maxCount,
                             int noneTextId, int invalidTextId, int thumbSize,
                             const std::string& moduleFolder) {
    // Init gets an empty string as its third argument.
    Init(settingsFile, folder, "", section, minCount, maxCount, noneTextId, invalidTextId);
    currentImagePath_ = currentImagePath;
    moduleFolder_ = moduleFolder;
    cacheFolder_ = ThumbnailCacheFolder(folder);
    // A zero or negative size becomes 1, so Create never gets a size below one.
    thumbSize_ = std::max(thumbSize, 1);
    for (auto& thumbnail : thumbnail_) {
        // Thumbnails that already exist are reused and recreated at the new size.
        if (!thumbnail) thumbnail = std::make_unique<IMAGE>();
        thumbnail->Create(thumbSize_, thumbSize_, 24);
    }
    // These hold the scaled picture and its 8-bit alpha while BuildThumbnail blends them onto a
    // thumbnail.
    work_.Create(thumbSize_, thumbSize_, 24);
    workAlpha_.Create(thumbSize_, thumbSize_, 8);
}

bool ImagePalette::Add(const std::string& path) {
    // A longer path (or one broken over lines) could not be stored whole, and a cut one names another file.
    if (!palette::Storable(path)) return false;
    // A path that FindPath finds from minCount_ on is selected instead, and Add then returns
    // false.
    const int found = FindPath(path, minCount_);
    if (found >= 0) {
        Select(found, true);
        return false;
    }
    // A new item goes at the end. Example: with maxCount_ 64 and count_ 64, index becomes 63 and
    // the last item is overwritten while count_ stays 64.
    int index = count_;
    if (count_ < maxCount_) {
        ++count_;
    } else {
        // A full palette gives up its last item. When that item was the selected one, the new item is
        // still a change of selection and gets its notice.
        index = maxCount_ - 1;
        if (current_ == index) current_ = -1;
    }
    path_[index] = path;
    // Mode 1 reads the picture again and rewrites the cache file of this index.
    BuildThumbnail(index, 1);
    RefreshTexts();
    Select(index, true);
    return true;
}

void ImagePalette::DeleteCurrent() {
    const int i = FindBound();
    // FindBound gives -1 when the bound path is not listed, which this check rejects, and fixed
    // entries below minCount_ are never deleted.
    if (i < minCount_ || count_ <= minCount_) return;
    EraseItem(i);
    // Every item after i has moved down one place, so the cache files from i on are rewritten.
    ItemsShifted(i);
    RefreshTexts();
    std::string next;
    // Example: with count_ 5 and index 4 deleted, count_ becomes 4, i is not below it, and the
    // bound path becomes path_[3].
    if (count_ >= minCount_ && count_ > 0) next = path_[i < count_ ? i : count_ - 1];
    SetBound(next);
    // current_ is reset so that SyncWithCurrentImage selects by the new bound path.
    current_ = -1;
    SyncWithCurrentImage();
    PostChanged();
}

void ImagePalette::MoveCurrentTo(int index) {
    const int from = FindBound();
    // Only an item past the fixed entries, within maxCount_ and holding a path is moved.
    if (from < minCount_ || from >= maxCount_ || state_[from] == kItemNone) return;
    MoveItem(from, index);
}

void ImagePalette::Load(const std::string& file, bool takeSelection) {
    platform::ProfileDocument document;
    document.Load(file);
    EmptyList();
    // A missing count key reads as -1, which sends the load to the folder branch below.
    const int stored = std::min(document.GetInt(section_, "NumImage", -1), maxCount_);
    if (stored > minCount_) {
        for (int i = 0; i < stored; ++i)
            path_[i] = StoredPath(document, i);
        count_ = stored;
        for (int i = 0; i < stored; ++i)
            BuildThumbnail(i, takeSelection ? 1 : 0);
    } else {
        count_ = minCount_;
        for (int i = 0; i < minCount_; ++i)
            BuildThumbnail(i, 1);
        // With no stored list, the fixed items are kept and files from the folder are appended
        // until the palette is full.
        for (const std::string& name : FolderFiles()) {
            if (count_ >= maxCount_) break;
            path_[count_] = platform::JoinPath(folder_, name);
            ++count_;
            BuildThumbnail(count_ - 1, 1);
        }
        current_ = -1;
    }
    RefreshTexts();
    if (takeSelection) {
        Select(0, false);
        // With no items the bound path is emptied.
        SetBound(count_ > 0 ? path_[0] : "");
    }
}

bool ImagePalette::Save(const std::string& file) {
    return SaveList(file, "NumImage", false);
}

void ImagePalette::SyncWithCurrentImage() {
    if (!currentImagePath_) return;
    std::string bound = currentImagePath_;
    // An empty bound path is not joined and is looked up as it stands.
    if (!bound.empty() && !platform::IsAbsolutePath(bound)) {
        bound = platform::JoinPath(folder_, bound);
        // A path that does not fit the buffer names no file the palette could keep.
        if (bound.size() > kPalettePathMax) {
            Select(-1, false);
            return;
        }
        // The joined, absolute path is written back, so the buffer no longer holds the relative
        // form.
        SetBound(bound);
    }
    const int found = FindPath(bound, 0);
    if (found >= 0)
        Select(found, false);
    else
        Add(bound);
}

IMAGE* ImagePalette::GetThumbnail(int i) {
    // The check is against capacity, not count_, so a slot past the last item still returns its
    // image.
    if (i < 0 || i >= kPaletteCapacity) return nullptr;
    return thumbnail_[i].get();
}

void ImagePalette::RunCommand(int commandId) {
    if (!CommandEnabled(commandId)) return;
    // Disabled commands are dropped before the about-to-change notice, so no notice goes out for
    // them.
    SendAboutToChange();
    PaletteList::RunCommand(commandId);
}

void ImagePalette::Clear() {
    PaletteList::Clear();
    // Once the bound path is emptied, SyncWithCurrentImage selects or adds from the empty buffer
    // before the changed notice.
    SetBound("");
    SyncWithCurrentImage();
    PostChanged();
}

void ImagePalette::UserSelect(int index) {
    SendAboutToChange();
    // Example: index 10 with count_ 3 becomes 2; -1 clears the selection and leaves the bound path
    // unchanged.
    current_ = std::clamp(index, -1, count_ - 1);
    if (current_ >= 0) SetBound(path_[current_]);
    PostChanged();
}

std::string ImagePalette::CachePath(int i) const {
    // Without a folder there is no cache: never a file of the current folder or of the root.
    return platform::FileInFolder(cacheFolder_, "Thumbnail" + std::to_string(i) + ".png");
}

void ImagePalette::EraseItem(int i) {
    if (i < 0 || i >= count_) return;
    // Rotating moves the erased thumbnail to position count_-1 rather than freeing it. Example:
    // i=1 with count_ 4 gives the order 0, 2, 3, 1.
    std::rotate(thumbnail_.begin() + i, thumbnail_.begin() + i + 1, thumbnail_.begin() + count_);
    PaletteList::EraseItem(i);
}

void ImagePalette::ItemsShifted(int from) {
    // The cache files are found by index: each must now show the item at its index.
    for (int i = std::max(from, 0); i < count_; ++i)
        StoreCache(i);
}

void ImagePalette::ItemsMoved(int lo, int hi) {
    // Each item in lo..hi is read again from its picture, which also rewrites its cache file.
    for (int i = lo; i <= hi; ++i)
        BuildThumbnail(i, 1);
}

bool ImagePalette::Lists(const std::string& name) const {
    // The palette's own cache files are not pictures of the palette.
    if (name.size() >= 9 && platform::SamePathIgnoringCase(std::string_view(name).substr(0, 9), "Thumbnail"))
        return false;
    // Only the first three characters of the extension are compared, ignoring case, so a longer
    // extension that starts with one of the three also matches.
    const std::string_view extension = palette::ExtensionOf(name);
    if (extension.size() < 3) return false;
    const std::string_view start = extension.substr(0, 3);
    return platform::SamePathIgnoringCase(start, "jpg") || platform::SamePathIgnoringCase(start, "png") ||
           platform::SamePathIgnoringCase(start, "tif");
}

void ImagePalette::BuildThumbnail(int i, int mode) {
    const std::string& path = path_[i];
    IMAGE* thumbnail = thumbnail_[i].get();
    // An empty path is an empty item: its state is kItemNone and its thumbnail is white.
    if (path.empty()) {
        state_[i] = kItemNone;
        if (thumbnail) thumbnail->Fill24(255, 255, 255);
        return;
    }
    if (!thumbnail) {
        // Before set-up there is nothing to draw into.
        state_[i] = palette::StateOf(path);
        return;
    }
    // The state is set to exists before reading, and the failure branches below turn it to
    // kItemMissing.
    state_[i] = kItemExists;
    if (mode == 0) {
        // In mode 0, a missing file is marked missing without any attempt to read it, and a cache
        // hit ends the build early.
        if (!palette::IsFile(path)) {
            state_[i] = kItemMissing;
            thumbnail->Fill24(0, 0, 0);
            return;
        }
        if (ReadCache(i)) return;
    }
    const int read = LoadPictureFile(moduleFolder_, path, source_, &sourceAlpha_, 0, true);
    // A failed read or a picture that is not 24 bits deep gives a black thumbnail.
    if (read == 0 || source_.Depth() != 24) {
        state_[i] = kItemMissing;
        thumbnail->Fill24(0, 0, 0);
        // The state is now kItemMissing, so StoreCache removes this index's cache file.
        StoreCache(i);
    } else {
        FillCheckerboard(*thumbnail);
        Rect fit{0, 0, thumbSize_, thumbSize_};
        FitAspect(fit, source_.Width(), source_.Height());
        // A result of 2 with alpha content is scaled into the work images and blended over the
        // checkerboard; otherwise the picture is scaled straight onto it.
        if (read == 2 && sourceAlpha_.HasContent()) {
            Resample(work_, source_, &fit, nullptr);
            Resample(workAlpha_, sourceAlpha_, &fit, nullptr);
            BlendWithMask(*thumbnail, work_, workAlpha_, &fit);
        } else {
            Resample(*thumbnail, source_, &fit, nullptr);
        }
        StoreCache(i);
    }
    // The picture may be large; only the thumbnail is kept.
    source_.Destroy();
    sourceAlpha_.Destroy();
}

bool ImagePalette::ReadCache(int i) {
    const std::string cache = CachePath(i);
    // A missing cache file is not an error: the caller then reads the picture.
    if (!palette::IsFile(cache)) return false;
    // A cache of another size was made for another list box and is rebuilt.
    const bool read = LoadPictureFile(moduleFolder_, cache, source_, nullptr, 0, true) != 0 &&
                      source_.Depth() == 24 && source_.Width() == thumbSize_ &&
                      source_.Height() == thumbSize_;
    // source_ matches the thumbnail's size and depth here, so the whole image is copied.
    if (read) CopyRect(*thumbnail_[i], source_, nullptr, nullptr);
    source_.Destroy();
    return read;
}

void ImagePalette::StoreCache(int i) {
    const std::string cache = CachePath(i);
    // An empty cache path means no cache folder, so no file is written or removed.
    if (cache.empty()) return;
    if (state_[i] == kItemExists && thumbnail_[i] && thumbnail_[i]->HasContent() &&
        SavePictureFile(moduleFolder_, cache, *thumbnail_[i], nullptr, 0, kThumbnailQuality) == 1)
        return;
    std::error_code error;
    // Any failed condition or failed save removes the file, and the error_code overload makes a
    // missing file harmless.
    std::filesystem::remove(cache, error);
}

int ImagePalette::FindBound() const {
    // Without a bound buffer no item is bound.
    return currentImagePath_ ? FindPath(currentImagePath_, 0) : -1;
}

void ImagePalette::SetBound(const std::string& path) {
    if (!currentImagePath_) return;
    // At most kPalettePathMax bytes are copied before the NUL, so the buffer must hold
    // kPalettePathMax + 1 bytes.
    const std::size_t length = std::min<std::size_t>(path.size(), kPalettePathMax);
    std::memcpy(currentImagePath_, path.data(), length);
    currentImagePath_[length] = '\0';
}
