// ImagePalette: the texture and environment palettes. A PaletteList bound to one image path of the style
// record, whose items carry square thumbnails cached as "Thumbnail%d.png" files in the palette's folder
// (or, when this user cannot write it, in a folder of the user's own).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "library/palette_list.h"

// The pixel values of a thumbnail's background.
constexpr int kThumbnailFrame = 128;
constexpr int kThumbnailLight = 255;
constexpr int kThumbnailDark = 192;
// Quality value the cache files are written with.
constexpr int kThumbnailQuality = 70;

class ImagePalette : public PaletteList {
  public:
    ImagePalette();
    ~ImagePalette() override;

    bool Add(const std::string& path) override;
    // Deletes the item of the bound path (never a fixed entry); the bound path moves to the item now at
    // its place (or the new last item) and the changed notice is posted.
    void DeleteCurrent() override;
    // Moves the item of the bound path.
    void MoveCurrentTo(int index) override;
    void Load(const std::string& file, bool takeSelection) override;
    bool Save(const std::string& file) override;

    // `currentImagePath` is the style record's 256-byte path buffer the palette is bound to. The thumbnails
    // are thumbSize square; pictures are read and written through the Rastra.dl in moduleFolder.
    void InitImage(const std::string& settingsFile, const std::string& folder, const std::string& section,
                   char* currentImagePath, int minCount, int maxCount, int noneTextId, int invalidTextId,
                   int thumbSize, const std::string& moduleFolder);
    // Makes a relative bound path absolute within the palette's folder, then selects its item without
    // notification, or adds it.
    void SyncWithCurrentImage();
    // The thumbnail of item i (0..63); nullptr before set-up.
    IMAGE* GetThumbnail(int i);

    void RunCommand(int commandId) override;
    void Clear() override;
    void UserSelect(int index) override;

    int ThumbSize() const { return thumbSize_; }
    std::string CachePath(int i) const;
    const char* CurrentImagePath() const { return currentImagePath_; }

  protected:
    void EraseItem(int i) override;
    void ItemsShifted(int from) override;
    void ItemsMoved(int lo, int hi) override;
    void UpdateItem(int i, int mode) override { BuildThumbnail(i, mode); }
    // Image items are owner-drawn; the list box carries the item's number.
    std::string MakeListText(int i) const override { return std::to_string(i); }
    bool Lists(const std::string& name) const override;

  private:
    // Builds the thumbnail of item i and sets its state. Mode 0 uses the cache file when it can; mode 1
    // reads the picture again and rewrites the cache.
    void BuildThumbnail(int i, int mode);
    bool ReadCache(int i);
    // Writes the cache file of item i from its thumbnail, or removes it when the item has no picture, so
    // that a cache file always shows the item now at its index.
    void StoreCache(int i);
    // Index of the item holding the bound path, or -1.
    int FindBound() const;
    void SetBound(const std::string& path);

    char* currentImagePath_ = nullptr;
    std::string moduleFolder_;
    std::string cacheFolder_;  // where the thumbnail cache files are
    int thumbSize_ = 0;
    std::array<std::unique_ptr<IMAGE>, kPaletteCapacity> thumbnail_;
    IMAGE work_;       // the scaled picture, thumbnail size
    IMAGE workAlpha_;  // its scaled alpha
    IMAGE source_;     // the picture as read
    IMAGE sourceAlpha_;
};

// The thumbnail background: a one-pixel frame of grey 128 around squares of four pixels, 255 where bit 2
// of x and of y differ, else 192.
void FillCheckerboard(IMAGE& thumbnail);
