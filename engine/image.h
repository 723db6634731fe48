// IMAGE: a device-independent bitmap (40-byte header, palette, rows) on a paged store.
// Rows are bottom-up: row 0 is the bottom row of the picture. 24-bit pixels are blue, green, red;
// 8-bit images are masks; the engine's numeric grids are 32-bit signed integers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/vmem.h"

#pragma pack(push, 1)
struct BitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

// Boundary modes of the neighbourhood buffer.
enum BlockBound { kBoundClamp = 0, kBoundMirror = 1, kBoundWrap = 2 };

class IMAGE {
  public:
    // Called with 0..100 while rows are walked in order (see Pixel).
    using ProgressCallback = std::function<void(int)>;

    explicit IMAGE(int mode = kVmemPlain);
    ~IMAGE();
    IMAGE(const IMAGE&) = delete;
    IMAGE& operator=(const IMAGE&) = delete;

    // Drops any content and creates a width x height image of `depth` bits (1, 4, 8, 16, 24, 32)
    // with a grey palette. Throws -1 when the store cannot be had.
    void Create(int width, int height, int depth);
    void Destroy();

    bool HasContent() const { return hasContent_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return depth_; }
    int BytesPerPixel() const { return bytesPerPixel_; }
    int Stride() const { return stride_; }
    int PaletteEntries() const { return paletteEntries_; }
    int PaletteBytes() const { return paletteEntries_ * 4; }
    int64_t ImageBytes() const { return int64_t(stride_) * height_; }
    int64_t TotalBytes() const { return 40 + PaletteBytes() + ImageBytes(); }
    int Dpi() const { return dpi_; }
    int StorageMode() const { return mode_; }
    Vmem* Store() { return &store_; }

    BitmapInfoHeader* Header();
    uint8_t* Palette();
    uint8_t* Lock();

    // Pixel x of row y. The row stays valid until the next access to this image.
    uint8_t* Pixel(int y, int x) {
        if (progress_ && y != lastRow_) [[unlikely]]
            ReportRow(y);
        lastRow_ = y;
        return rows_ + int64_t(stride_) * y + int64_t(x) * bytesPerPixel_;
    }
    // Pixel x of row y with rows y - k .. y + k reachable at +- Stride().
    uint8_t* Rows(int y, int /*k*/, int x) {
        return rows_ + int64_t(stride_) * y + int64_t(x) * bytesPerPixel_;
    }
    template <class T>
    T* PixelAs(int y, int x) {
        return reinterpret_cast<T*>(Pixel(y, x));
    }
    template <class T>
    T* RowsAs(int y, int k, int x) {
        return reinterpret_cast<T*>(Rows(y, k, x));
    }
    void Release();

    void CopyFrom(IMAGE& other);
    bool LoadBitmapResource(int id);
    // Converts a 1-, 4-, 8-, 16- or 32-bit image to 24 bits in place.
    void ConvertTo24();
    void Fill24(int red, int green, int blue);
    void Fill(uint32_t value);

    // Progress over rows: called with start + (end - start) * (y + 1) / height whenever that moved by
    // at least `step`, and always for the first and last row.
    void SetProgressCallback(ProgressCallback callback, int start = 0, int end = 100, int step = 10);
    void EnableProgress(bool enable) { progressEnabled_ = enable; }

    // Neighbourhood buffer: rows y - k .. y + k, each widened by k pixels on both sides.
    uint8_t* OpenBlock(int k, int boundMode);
    void Block(int y);
    void CloseBlock();
    int BlockRowLength() const { return blockRowLength_; }

  private:
    void ReportRow(int y);
    void MapRows();

    int mode_;
    Vmem store_;
    bool hasContent_ = false;
    int width_ = 0, height_ = 0, depth_ = 0;
    int bytesPerPixel_ = 1;
    int stride_ = 0;
    int paletteEntries_ = 0;
    int dpi_ = 100;
    uint8_t* rows_ = nullptr;  // row 0 in the mapped store
    int lastRow_ = -1;

    ProgressCallback progress_;
    bool progressEnabled_ = true;
    int progressStart_ = 0, progressEnd_ = 100, progressStep_ = 10, progressLast_ = -1;

    int numBlockNeighbor_ = 0;
    int modeBlockBound_ = kBoundClamp;
    int blockCentre_ = -1;
    int blockRowLength_ = 0;
    std::unique_ptr<Vmem> block_;
    uint8_t* blockOrigin_ = nullptr;
    std::vector<int> blockRows_;          // image row held in each buffer row
    std::vector<uint8_t> blockSnapshot_;  // the buffer as it was for the previous centre
};

// Bitmaps built into the module, by id: packed DIB bytes (header, palette, rows).
void RegisterBitmapResource(int id, const uint8_t* dib, std::size_t size);
