/*
 * Keeps a bounded, ordered list of file paths in fixed arrays of paths, states and display texts,
 * with a count and a selection index; the first minCount_ entries are fixed and are never added
 * over, deleted, moved or cleared. Load fills the list from a count key and numbered Path keys of
 * a profile document, or, when no list longer than the fixed entries is stored, from the folder's
 * files of the palette's extension, sorted by name. SaveList writes the list back with one load
 * and one save of the document. Each change to the paths is followed by RefreshTexts, and
 * selection changes reach the host as a queued notice, preceded by an immediate one when the user
 * chooses. Derived classes hook in through ItemsShifted, ItemsMoved, UpdateItem, MakeListText and
 * Lists.
 */
#include "library/palette_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace fs = std::filesystem;

namespace palette {

bool IsFile(const std::string& path) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return !path.empty() && fs::is_regular_file(path, error);
}

int StateOf(const std::string& path) {
    if (path.empty()) return kItemNone;
    return IsFile(path) ? kItemExists : kItemMissing;
}

// A path as a path buffer and a profile line can hold it: cut at 255 bytes and at a line break.
std::string CutPath(std::string path) {
    // find_first_of gives npos when there is no break, so the min keeps the whole path;
    // "a.as\r\nx" becomes "a.as".
    path.resize(std::min(path.find_first_of("\r\n"), path.size()));
    if (path.size() > kPalettePathMax) path.resize(kPalettePathMax);
    return path;
}

bool Storable(const std::string& path) {
    return !path.empty() && path.size() <= kPalettePathMax && platform::OnOneLine(path);
}

std::string_view ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // "Gold.style.as" gives "as", while "name." and a name without a dot both give an empty view.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string PathKey(int number) {
    return "Path" + std::to_string(number);
}

}  // namespace palette

namespace {

std::string Text(int id) {
    // An id of 0 gives an empty text without calling FilterString.
    return id == 0 ? std::string() : std::string(FilterString(id));
}

}  // namespace

PaletteList::PaletteList() = default;
PaletteList::~PaletteList() = default;

void PaletteList::SetHost(PaletteHost* host, int controlId) {
    host_ = host;
    controlId_ = controlId;
}

void PaletteList::Init(const std::string& settingsFile, const std::string& folder,
                       const std::string& extension, const std::string& section, int minCount, int maxCount,
                       int noneTextId, int invalidTextId) {
    settingsFile_ = settingsFile;
    folder_ = folder;
    extension_ = extension;
    section_ = section;
    // Asking for 100 gives 64 and asking for 1 gives 2; with maxCount_ 3, a minCount of 5 becomes
    // 2.
    maxCount_ = std::clamp(maxCount, 2, kPaletteCapacity);
    // A fixed entry must never be what a full list gives up.
    minCount_ = std::clamp(minCount, 0, maxCount_ - 1);
    noneText_ = Text(noneTextId);
    invalidText_ = Text(invalidTextId);
    // Re-running Init drops any earlier list and selection. GetItemText returns empty until
    // enabled_ is set.
    EmptyList();
    enabled_ = true;
}

void PaletteList::SetCommands(int menuId, int clearId, int topId, int upId, int downId, int bottomId) {
    menuId_ = menuId;
    clearId_ = clearId;
    topId_ = topId;
    upId_ = upId;
    downId_ = downId;
    bottomId_ = bottomId;
}

bool PaletteList::Add(const std::string& path) {
    // A longer path (or one broken over lines) could not be stored whole, and a cut one names another file.
    if (!palette::Storable(path)) return false;
    // Only the extension of the file-name part is compared, so dots in folder names do not count.
    if (!platform::SamePathIgnoringCase(palette::ExtensionOf(platform::FileNamePart(path)), extension_))
        return false;
    // The search starts after the fixed entries, so their empty paths never match. A match is
    // selected with notification and is not appended.
    const int found = FindPath(path, minCount_);
    if (found >= 0) {
        Select(found, true);
        return false;
    }
    // minCount_ is below maxCount_, so the item given up is never a fixed one. With maxCount 2 and
    // [a, b], b is erased and c takes slot 1. If b was selected, the selection becomes -1.
    if (count_ >= maxCount_) EraseItem(count_ - 1);
    path_[count_] = path;
    // Add does not check the disk; the state is set to exists.
    state_[count_] = kItemExists;
    ++count_;
    RefreshTexts();
    // Select posts only when the index differs from current_. If the erased last item was
    // selected, current_ is already -1, so the new item is still announced.
    Select(count_ - 1, true);
    return true;
}

void PaletteList::DeleteCurrent() {
    // This also rejects -1 and any selection inside the fixed entries.
    if (current_ < minCount_ || current_ >= maxCount_ || current_ >= count_) return;
    const int old = current_;
    EraseItem(old);
    ItemsShifted(old);
    RefreshTexts();
    // Resetting current_ makes the Select below always post, even when the new index equals the
    // old one. Deleting index 0 of [a, c] leaves c at 0 and still announces it.
    current_ = -1;
    // With nothing left, count_ - 1 is -1, and nothing is selected.
    Select(old < count_ ? old : count_ - 1, true);
}

void PaletteList::RemoveMissing() {
    int first = -1;
    // i advances only when nothing is erased, because EraseItem shifts the next item into slot i.
    for (int i = minCount_; i < count_;) {
        if (state_[i] == kItemMissing) {
            EraseItem(i);
            if (first < 0) first = i;
        } else {
            ++i;
        }
    }
    // The earliest erased index goes to ItemsShifted, since every later index may have changed.
    if (first < 0) return;
    ItemsShifted(first);
    RefreshTexts();
}

void PaletteList::MoveCurrentTo(int index) {
    if (current_ < minCount_ || current_ >= maxCount_ || current_ >= count_) return;
    MoveItem(current_, index);
}

void PaletteList::Select(int index, bool notify) {
    // -5 becomes -1 and an index past the end becomes the last item. With no items, clamping to
    // -1..-1 gives -1.
    index = std::clamp(index, -1, count_ - 1);
    if (index == current_) return;
    current_ = index;
    if (notify) PostChanged();
}

void PaletteList::Load(const std::string& file, bool takeSelection) {
    platform::ProfileDocument document;
    document.Load(file);
    EmptyList();
    // A missing key gives -1. A stored count of 9 with maxCount_ 2 becomes 2.
    const int stored = std::min(document.GetInt(section_, "NumItem", -1), maxCount_);
    for (int i = 0; i < minCount_; ++i) {
        path_[i].clear();
        state_[i] = kItemNone;
    }
    count_ = minCount_;
    // A count of 0, a missing key, or only the fixed entries falls through to the folder listing.
    // A stored list is read from index 0, fixed slots included.
    if (stored > minCount_) {
        for (int i = 0; i < stored; ++i) {
            path_[i] = StoredPath(document, i);
            state_[i] = palette::StateOf(path_[i]);
        }
        count_ = stored;
        RefreshTexts();
        const int index = document.GetInt(section_, "IndexItem", -1);
        // Taking the selection raises -1 or a fixed index to minCount_ and posts it. Otherwise the
        // stored index is applied quietly, and Select clamps it.
        if (takeSelection)
            Select(std::max(index, minCount_), true);
        else
            Select(index, false);
        return;
    }
    // No list stored yet: everything in the folder, nothing selected.
    for (const std::string& name : FolderFiles()) {
        if (count_ >= maxCount_) break;
        path_[count_] = platform::JoinPath(folder_, name);
        state_[count_] = kItemExists;
        ++count_;
    }
    RefreshTexts();
}

std::string PaletteList::StoredPath(const platform::ProfileDocument& document, int i) const {
    std::string path = palette::CutPath(document.GetString(section_, palette::PathKey(i + 1), ""));
    // An empty value gives the None state. A relative "more/Silver.as" is joined to the folder and
    // cut again, since the join can pass 255 bytes.
    if (path.empty() || platform::IsAbsolutePath(path)) return path;
    return palette::CutPath(platform::JoinPath(folder_, path));
}

bool PaletteList::Save(const std::string& file) {
    return SaveList(file, "NumItem", true);
}

std::string PaletteList::GetPath(int i) const {
    if (i < minCount_ || i >= count_) return "";
    return path_[i];
}

std::string PaletteList::GetFileName(int i) const {
    if (i < minCount_ || i >= count_) return "";
    return std::string(platform::FileNamePart(path_[i]));
}

std::string PaletteList::GetItemText(int i) const {
    // The enabled_ check makes an uninitialised palette show empty texts.
    if (!enabled_ || i < 0 || i >= count_) return "";
    if (state_[i] == kItemNone) return noneText_;
    std::string name(platform::FileNamePart(path_[i]));
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "Gold.style.as" shows as "Gold.style".
    if (dot != std::string::npos) name.resize(dot);
    if (state_[i] == kItemMissing) name += " " + invalidText_;
    return name;
}

void PaletteList::SetList(const std::vector<std::string>& paths, int index) {
    const int count = std::min(static_cast<int>(paths.size()), maxCount_);
    // A list of the same length whose cut paths all match is not rebuilt, so its states and texts
    // are kept.
    bool same = count == count_;
    for (int i = 0; same && i < count; ++i)
        same = path_[i] == palette::CutPath(paths[i]);
    if (!same) {
        EmptyList();
        for (int i = 0; i < count; ++i)
            path_[i] = palette::CutPath(paths[i]);
        count_ = count;
        for (int i = 0; i < count; ++i)
            UpdateItem(i, 1);
        RefreshTexts();
    }
    Select(index, false);
}

bool PaletteList::CommandEnabled(int commandId) const {
    if (menuId_ == 0 || commandId == 0) return false;
    // With minCount_ 1, selecting index 1 disables Top and Up while index 2 enables them. -1 and
    // the fixed entries are always disabled.
    if (commandId == topId_ || commandId == upId_) return current_ > minCount_;
    // The item must be below the last one and must not be a fixed entry.
    if (commandId == downId_ || commandId == bottomId_) return current_ < count_ - 1 && current_ >= minCount_;
    if (commandId == clearId_) return count_ > minCount_;
    return false;
}

void PaletteList::RunCommand(int commandId) {
    // The enable rules are checked again, so a disabled command does nothing however it arrives.
    if (!CommandEnabled(commandId)) return;
    if (commandId == topId_)
        MoveCurrentTo(minCount_);
    else if (commandId == upId_)
        MoveCurrentTo(current_ - 1);
    else if (commandId == downId_)
        MoveCurrentTo(current_ + 1);
    else if (commandId == bottomId_)
        MoveCurrentTo(count_ - 1);
    else if (commandId == clearId_)
        Clear();
}

void PaletteList::Clear() {
    for (int i = minCount_; i < count_; ++i) {
        path_[i].clear();
        text_[i].clear();
        state_[i] = kItemNone;
    }
    // The min keeps a count that is already below minCount_, for example before any Load.
    count_ = std::min(count_, minCount_);
    // The selection is dropped only when it pointed at a cleared item; no notice is sent here.
    if (current_ >= count_) current_ = -1;
}

void PaletteList::UserSelect(int index) {
    // Unlike Select, both notices go out even when index equals current_. The send is handled
    // before current_ changes.
    SendAboutToChange();
    current_ = std::clamp(index, -1, count_ - 1);
    PostChanged();
}

bool PaletteList::SaveList(const std::string& file, const char* countKey, bool writeIndex) const {
    platform::ProfileDocument document;
    std::error_code error;
    // This is checked before Load, so a failed Load of a file that does not exist yet still lets a
    // new file be written.
    const bool exists = fs::exists(file, error);
    // An existing file that cannot be read must not be replaced by the palette keys alone.
    if (!document.Load(file) && exists) return false;
    // The results are or-ed together. When none of them reports a change and the file exists, Save
    // is skipped.
    bool changed = document.SetString(section_, countKey, std::to_string(count_));
    for (int i = 0; i < count_; ++i)
        changed |= document.SetString(section_, palette::PathKey(i + 1), platform::Quoted(path_[i]));
    // If 4 paths were stored, the count is 2 and maxCount_ is 51, keys Path3 to Path51 are
    // deleted. Keys beyond maxCount_ are left alone.
    for (int i = count_; i < maxCount_; ++i)
        changed |= document.DeleteKey(section_, palette::PathKey(i + 1));
    if (writeIndex) changed |= document.SetString(section_, "IndexItem", std::to_string(current_));
    if (!changed && exists) return true;
    return document.Save(file);
}

void PaletteList::SendAboutToChange() {
    if (host_) host_->SendNotice(kPhaseBeforeChange, controlId_);
}

void PaletteList::PostChanged() {
    if (host_) host_->PostNotice(kPhaseAfterChange, controlId_);
}

void PaletteList::EmptyList() {
    // Every slot up to the capacity is cleared, not only the first count_ ones.
    for (int i = 0; i < kPaletteCapacity; ++i) {
        path_[i].clear();
        text_[i].clear();
        state_[i] = kItemNone;
    }
    count_ = 0;
    current_ = -1;
}

int PaletteList::FindPath(const std::string& path, int from) const {
    for (int i = std::max(from, 0); i < count_; ++i)
        if (platform::SamePathIgnoringCase(path_[i], path)) return i;
    return -1;
}

void PaletteList::EraseItem(int i) {
    if (i < 0 || i >= count_) return;
    // Strings are moved down one slot, and the freed last slot is cleared after the count drops.
    for (int k = i; k + 1 < count_; ++k) {
        path_[k] = std::move(path_[k + 1]);
        state_[k] = state_[k + 1];
        text_[k] = std::move(text_[k + 1]);
    }
    --count_;
    path_[count_].clear();
    text_[count_].clear();
    state_[count_] = kItemNone;
    // If item 3 was selected and item 1 is erased, the selection becomes 2.
    if (current_ == i)
        current_ = -1;
    else if (current_ > i)
        --current_;
}

void PaletteList::MoveItem(int from, int to) {
    // On [N, a, b, c], moving 1 to 3 rotates slots 1..3 to [N, b, c, a]. Moving 3 to 1 gives [N,
    // c, a, b]. text_ is not rotated, because RefreshTexts rebuilds it.
    to = std::clamp(to, minCount_, count_ - 1);
    if (to == from) return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    // One step of rotation over lo..hi carries the item to the target and shifts the rest.
    if (from < to) {
        std::rotate(path_.begin() + lo, path_.begin() + lo + 1, path_.begin() + hi + 1);
        std::rotate(state_.begin() + lo, state_.begin() + lo + 1, state_.begin() + hi + 1);
    } else {
        std::rotate(path_.begin() + lo, path_.begin() + hi, path_.begin() + hi + 1);
        std::rotate(state_.begin() + lo, state_.begin() + hi, state_.begin() + hi + 1);
    }
    ItemsMoved(lo, hi);
    RefreshTexts();
    Select(to, false);
}

void PaletteList::UpdateItem(int i, int /*mode*/) {
    // The mode is not used here; the state is taken from the disk.
    state_[i] = palette::StateOf(path_[i]);
}

void PaletteList::RefreshTexts() {
    // Slots past count_ are emptied, so no stale text remains after a shrink.
    for (int i = 0; i < kPaletteCapacity; ++i)
        text_[i] = i < count_ ? MakeListText(i) : std::string();
}

bool PaletteList::Lists(const std::string& name) const {
    return platform::SamePathIgnoringCase(palette::ExtensionOf(name), extension_);
}

std::vector<std::string> PaletteList::FolderFiles() const {
    // The names are gathered before anything is written into the folder (thumbnail caches).
    std::vector<std::string> names;
    std::error_code error;
    // increment(error) keeps the loop from throwing. A missing or unreadable folder yields no
    // names.
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        // Directories such as "folder.as" are skipped.
        if (!it->is_regular_file(kind)) continue;
        const std::string name = it->path().filename().string();
        if (!Lists(name)) continue;
        // A path that does not fit a path buffer or a profile line could not be kept.
        if (!palette::Storable(platform::JoinPath(folder_, name))) continue;
        names.push_back(name);
    }
    // By name, letters in any case, so that a listed folder reads as its files do in a file manager
    // (the file system's own order is that of their creation or of a hash).
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // fold lowers ASCII letters only. Names equal apart from case fall back to plain comparison,
    // so "B.AS" sorts before "b.as" and the order is strict.
    std::sort(names.begin(), names.end(), [&fold](const std::string& a, const std::string& b) {
        const auto less = [&fold](char x, char y) { return fold(x) < fold(y); };
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) return true;
        if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) return false;
        return a < b;
    });
    return names;
}
