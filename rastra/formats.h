// Inside the image-file library: result codes, size limits, the row layouts that decoders hand over,
// where decoded rows go (Target), where rows to encode come from (Source), and one reader and one
// writer per file format.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "rastra/include/rastra_record.h"

namespace rastra {

// Results of the entry points: 0 is success, everything else a failure.
enum Code {
    kOk = 0,
    kOpenFailed = 1,     // the file cannot be opened or created
    kUnknownFormat = 2,  // first bytes or extension name no format we know
    kBadFile = 3,        // truncated, corrupt or inconsistent file
    kTooLarge = 4,       // beyond the size limits
    kMismatch = 5,       // a descriptor does not fit the picture
    kUnsupported = 6,    // a variant of a known format that is not handled
    kBadArgument = 7,    // missing path, record or descriptor
    kNoMemory = 8,       // a working buffer could not be had
    kWriteFailed = 9,    // the encoder or the disk failed while writing
    kInfoOnly = -1,      // internal: the header was all that was asked for
};

// Limits checked before anything is allocated: a side of at most 100000 pixels and at most
// 2^28 pixels, so that no working buffer (4 bytes a pixel at most) passes 1 GiB.
constexpr int kMaxSide = 100000;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
int CheckSize(int64_t width, int64_t height);

// How a decoder hands over a row and an encoder asks for one: 8 bits a sample, red-green-blue order.
enum class Layout { Index, Grey, GreyAlpha, Rgb, Rgba };
int Channels(Layout layout);
inline bool HasAlpha(Layout layout) {
    return layout == Layout::GreyAlpha || layout == Layout::Rgba;
}
// Index and grey pictures are 8-bit with a palette; the others are 24-bit.
inline int PictureDepth(Layout layout) {
    return layout == Layout::Index || layout == Layout::Grey ? 8 : 24;
}

// What a reader learned from a file's header.
struct Shape {
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgb;
    std::array<uint8_t, 1024> palette{};  // Index: the file's palette, blue-green-red-reserved
    bool transparency = false;            // alpha below is valid (Index and Grey)
    std::array<uint8_t, 256> alpha{};     // one alpha a palette index
};

// Where decoded rows go: the record's descriptors and their stores. In info mode Begin only reports
// the shape in the record and returns kInfoOnly, so that one reader serves Info and Read.
class Target {
  public:
    Target(RastraRecord* record, bool infoOnly) : record_(record), infoOnly_(infoOnly) {}

    // Reports the shape in the record; in read mode also checks that the descriptors and their stores
    // fit it exactly. kOk means: go on and put every row.
    int Begin(const Shape& shape);
    // Stores row y, counted from the top of the picture, given in the shape's layout.
    void PutRow(int y, const uint8_t* row);
    // The store row of colour row y (counted from the top), for decoders that write blue, green, red
    // in place; the mask row, if any, is made opaque.
    uint8_t* ColourRow(int y);

  private:
    RastraRecord* record_;
    bool infoOnly_;
    Layout layout_ = Layout::Rgb;
    int width_ = 0, height_ = 0;
    uint8_t* picture_ = nullptr;
    int64_t pictureStride_ = 0;
    uint8_t* mask_ = nullptr;
    int64_t maskStride_ = 0;
};

// Where rows to encode come from: a 24-bit or 8-bit picture and an optional 8-bit mask.
class Source {
  public:
    // kOk when the descriptors and their stores are sound.
    int Open(const RastraRecord* record);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return depth_; }
    bool HasMask() const { return mask_ != nullptr; }
    // An 8-bit picture whose palette is the grey ramp.
    bool IsGrey() const { return grey_; }
    const std::array<uint8_t, 1024>& Palette() const { return palette_; }
    // The picture's stored row y (row 0 = bottom), as it lies in the store.
    const uint8_t* StoreRow(int y) const { return picture_ + pictureStride_ * y; }

    // The layout a writer uses, given what its format can hold.
    Layout Choose(bool canPalette, bool canAlpha) const;
    // Row y, counted from the top, in `layout` (which Choose returned).
    void GetRow(int y, Layout layout, uint8_t* out) const;

  private:
    int width_ = 0, height_ = 0, depth_ = 0;
    bool grey_ = false;
    std::array<uint8_t, 1024> palette_{};
    const uint8_t* picture_ = nullptr;
    int64_t pictureStride_ = 0;
    const uint8_t* mask_ = nullptr;
    int64_t maskStride_ = 0;
};

// A file that closes itself; writers close it explicitly to see whether the last bytes reached the disk.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Resizes a working buffer without throwing.
bool Grow(std::vector<uint8_t>& buffer, uint64_t size);

// Row 0 (the bottom row) of the bitmap a descriptor describes, after checking that the descriptor is
// exactly width x height x depth and that all its rows lie inside its store; null otherwise.
uint8_t* DescribedRows(const RastraImageDesc* desc, int width, int height, int depth, int64_t* stride);

// One reader and one writer a format. Readers open the file themselves.
int ReadBmp(const char* path, Target& target);
// PNG: a large non-interlaced picture whose rows need converting (all but plain colour) is decoded on
// the calling thread while a second thread stores its rows, when the library may use more than one
// thread; otherwise row by row on the calling thread.
int ReadPng(const char* path, Target& target);
// A plain 8-bit non-interlaced file (image data chunks one after the other, then the end) has its
// image data inflated whole, many times faster than row by row, and its rows are stored on all threads.
// The same with the choice given: pictures of at least relayPixels pixels go to the storing thread in
// batches of batchRows rows (0: a size fitted to the row length), or are stored on all threads when
// inflated whole; wholeInflate false leaves every file to libpng.
int ReadPng(const char* path, Target& target, uint64_t relayPixels, int batchRows, bool wholeInflate);
int ReadJpeg(const char* path, Target& target);
int ReadTiff(const char* path, Target& target);
int WriteBmp(const char* path, const Source& source);
// PNG: compressed in pieces of about 1 MiB of filtered rows on the threads the library may use; the
// file's bytes do not depend on the thread count.
int WritePng(const char* path, const Source& source);
// PNG row by row through libpng and zlib: the reference the tests decode against.
int WritePngSerial(const char* path, const Source& source);
int WriteJpeg(const char* path, const Source& source, int quality);
int WriteTiff(const char* path, const Source& source);

}  // namespace rastra
