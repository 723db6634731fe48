// PNG files through libpng: every colour type and bit depth is read (16-bit samples scaled to 8,
// 1/2/4-bit samples widened to one byte); a palette or low-depth grey transparency chunk becomes the
// transparency table, other transparency an alpha mask. Written as grey, grey+alpha, palette, RGB or RGBA.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/regular_file.h"
#include "platform/thread_count.h"
#include "rastra/formats.h"
#include "rastra/png_image_data.h"
#include "rastra/png_pieces.h"
#include "rastra/row_relay.h"

namespace rastra {
namespace {

// libpng reports errors through these: a jump back to the setjmp of the running call, and silence.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Storing rows (turning them into the bitmap and mask) beside decoding them pays from a few megapixels
// on; below, the thread costs about what it saves. Batches of about 256 KiB stay in the cache between
// the two threads, and four of them let either run ahead of the other.
constexpr uint64_t kRelayPixels = uint64_t(2) << 20;
constexpr uint64_t kRelayBatchBytes = 256 << 10;
constexpr int kRelayBatches = 4;

// When to relay rows to a storing thread, and in batches of how many (0: about kRelayBatchBytes);
// whether plain 8-bit pictures have their image data inflated whole.
struct RelayPlan {
    uint64_t fromPixels = UINT64_MAX;
    int batchRows = 0;
    bool wholeInflate = true;
};

// Buffers live in the caller's frame so that a jump out of libpng leaves nothing behind; the caller
// finishes the relay whichever way the decode ended.
struct Buffers {
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    RowRelay relay;
    FreshBytes chunks, filtered;  // the file from the first IDAT on, its rows inflated
};

// Reads the file from its first IDAT chunk on and inflates the image data whole, with buffers made on
// up to `threads` threads. libpng has just read that chunk's length and type; when the data is not plain
// the file is put back there for libpng.
bool InflateWhole(FILE* file, uint32_t height, uint64_t rowBytes, int threads, Buffers& buffers) {
    const long data = std::ftell(file);
    if (data < 8) return false;
    bool plain = std::fseek(file, 0, SEEK_END) == 0;
    const long end = plain ? std::ftell(file) : -1;
    plain = plain && end > data && buffers.chunks.Make(size_t(end - data) + 8, threads) &&
            std::fseek(file, data - 8, SEEK_SET) == 0 &&
            std::fread(buffers.chunks.data(), 1, buffers.chunks.size(), file) == buffers.chunks.size() &&
            std::memcmp(buffers.chunks.data() + 4, "IDAT", 4) == 0 &&
            InflatePlainImageData(buffers.chunks.data(), buffers.chunks.size(), height, rowBytes, threads,
                                  buffers.filtered);
    buffers.chunks.Free();
    if (!plain) std::fseek(file, data, SEEK_SET);
    return plain;
}

// Unfilters the inflated rows in order, then stores them, split over `threads` threads.
void StoreInflatedRows(Target& target, uint32_t height, uint64_t rowBytes, int bpp, int threads,
                       Buffers& buffers) {
    uint8_t* rows = buffers.filtered.data();
    const uint64_t stride = rowBytes + 1;
    buffers.image.assign(rowBytes, 0);  // the row above the first
    for (uint32_t y = 0; y < height; ++y)
        UnfilterRow(rows + stride * y, y > 0 ? rows + stride * (y - 1) + 1 : buffers.image.data(), rowBytes,
                    bpp);
    const auto store = [&](uint32_t first, uint32_t last) {
        for (uint32_t y = first; y < last; ++y)
            target.PutRow(static_cast<int>(y), rows + stride * y + 1);
    };
    std::vector<std::thread> helpers;
    const uint32_t bands = uint32_t(std::clamp<int64_t>(threads, 1, height));
    for (uint32_t b = 1; b < bands; ++b) {
        try {
            helpers.emplace_back(store, uint32_t(uint64_t(height) * b / bands),
                                 uint32_t(uint64_t(height) * (b + 1) / bands));
        } catch (const std::system_error&) {
            store(uint32_t(uint64_t(height) * b / bands), uint32_t(uint64_t(height) * (b + 1) / bands));
        }
    }
    store(0, uint32_t(height / bands));
    for (std::thread& helper : helpers)
        helper.join();
}

// Everything between setjmp and the end of the decode keeps to trivially destructible locals.
int Decode(png_structp png, png_infop info, FILE* file, Target& target, const RelayPlan& plan,
           Buffers& buffers) {
    if (setjmp(png_jmpbuf(png))) return kBadFile;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    Shape shape;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    shape.alpha.fill(255);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    switch (colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            png_colorp colors = nullptr;
            int count = 0;
            if (!png_get_PLTE(png, info, &colors, &count)) return kBadFile;
            for (int i = 0; i < count && i < 256; ++i) {
                shape.palette[i * 4 + 0] = colors[i].blue;
                shape.palette[i * 4 + 1] = colors[i].green;
                shape.palette[i * 4 + 2] = colors[i].red;
            }
            if (hasTrns) {
                png_bytep alpha = nullptr;
                int alphaCount = 0;
                png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
                for (int i = 0; i < alphaCount && i < 256; ++i)
                    shape.alpha[i] = alpha[i];
                shape.transparency = true;
            }
            shape.layout = Layout::Index;
            if (bitDepth < 8) png_set_packing(png);
            break;
        }
        case PNG_COLOR_TYPE_GRAY:
            if (hasTrns && bitDepth == 16) {
                png_set_tRNS_to_alpha(png);
                shape.layout = Layout::GreyAlpha;
            } else {
                if (hasTrns) {
                    // The transparent grey level, widened to 8 bits like the samples.
                    png_color_16p key = nullptr;
                    png_get_tRNS(png, info, nullptr, nullptr, &key);
                    const int level = key->gray * 255 / ((1 << bitDepth) - 1);
                    if (level <= 255) {
                        shape.alpha[level] = 0;
                        shape.transparency = true;
                    }
                }
                shape.layout = Layout::Grey;
            }
            if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            shape.layout = Layout::GreyAlpha;
            break;
        case PNG_COLOR_TYPE_RGB:
            if (hasTrns) png_set_tRNS_to_alpha(png);
            shape.layout = hasTrns ? Layout::Rgba : Layout::Rgb;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            shape.layout = Layout::Rgba;
            break;
        default:
            return kBadFile;
    }
    if (bitDepth == 16) png_set_scale_16(png);
    // Plain colour rows are decoded as blue, green, red straight into the store.
    const bool direct = shape.layout == Layout::Rgb;
    if (direct) png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != Channels(shape.layout))
        return kUnsupported;

    if (int code = target.Begin(shape); code != kOk) return code;

    const uint64_t rowBytes = png_get_rowbytes(png, info);
    // Plain 8-bit rows need none of libpng's conversions: inflated whole, they are unfiltered and
    // stored here. Nothing below calls libpng, so nothing jumps out of it.
    const int threads = uint64_t(width) * height >= plan.fromPixels ? platform::ThreadCount() : 1;
    if (plan.wholeInflate && bitDepth == 8 && passes == 1 && !(colorType == PNG_COLOR_TYPE_RGB && hasTrns) &&
        InflateWhole(file, height, rowBytes, threads, buffers)) {
        StoreInflatedRows(target, height, rowBytes, Channels(shape.layout), threads, buffers);
        return kOk;
    }
    // Colour rows decoded in place leave nothing worth a second thread.
    const bool relay = !direct && passes == 1 && uint64_t(width) * height >= plan.fromPixels;
    const int batchRows =
        plan.batchRows > 0 ? plan.batchRows : int(std::max<uint64_t>(1, kRelayBatchBytes / rowBytes));
    Target* const into = &target;
    const auto store = [into](int y, const uint8_t* row) { into->PutRow(y, row); };
    if (relay && buffers.relay.Start(rowBytes, batchRows, kRelayBatches, store)) {
        // libpng stays on this thread, so its errors jump back here; the caller finishes the relay.
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, buffers.relay.NextRow(), nullptr);
            buffers.relay.RowDone();
        }
    } else if (passes == 1 && direct) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, target.ColourRow(static_cast<int>(y)), nullptr);
    } else if (passes == 1) {
        if (!Grow(buffers.image, rowBytes)) return kNoMemory;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, buffers.image.data(), nullptr);
            target.PutRow(static_cast<int>(y), buffers.image.data());
        }
    } else {
        // Interlaced rows are only complete after the last pass: decode the whole picture first.
        if (!Grow(buffers.image, rowBytes * height)) return kNoMemory;
        try {
            buffers.rows.resize(height);
        } catch (...) {
            return kNoMemory;
        }
        for (png_uint_32 y = 0; y < height; ++y)
            buffers.rows[y] = buffers.image.data() + rowBytes * y;
        png_read_image(png, buffers.rows.data());
        for (png_uint_32 y = 0; y < height; ++y) {
            if (direct)
                std::memcpy(target.ColourRow(static_cast<int>(y)), buffers.rows[y], rowBytes);
            else
                target.PutRow(static_cast<int>(y), buffers.rows[y]);
        }
    }
    png_read_end(png, nullptr);
    return kOk;
}

int Encode(png_structp png, png_infop info, const Source& source, std::vector<uint8_t>& row) {
    if (setjmp(png_jmpbuf(png))) return kWriteFailed;
    const Layout layout = source.Choose(true, true);
    const int colorType = PngColourType(layout);
    png_set_IHDR(png, info, png_uint_32(source.Width()), png_uint_32(source.Height()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3937, 3937, PNG_RESOLUTION_METER);  // 100 dpi
    if (layout == Layout::Index) {
        png_color colors[256];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = source.Palette().data() + i * 4;
            colors[i] = png_color{e[2], e[1], e[0]};
        }
        png_set_PLTE(png, info, colors, 256);
    }
    png_write_info(png, info);
    // A 24-bit picture goes to the encoder row by row from the store, as blue, green, red.
    const bool direct = layout == Layout::Rgb && source.Depth() == 24;
    if (direct) png_set_bgr(png);
    if (!Grow(row, uint64_t(source.Width()) * Channels(layout))) return kNoMemory;
    for (int y = 0; y < source.Height(); ++y) {
        if (direct) {
            png_write_row(png, source.StoreRow(source.Height() - 1 - y));
            continue;
        }
        source.GetRow(y, layout, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return kOk;
}

}  // namespace

int ReadPng(const char* path, Target& target, uint64_t relayPixels, int batchRows, bool wholeInflate) {
    const RelayPlan plan{relayPixels, batchRows, wholeInflate};
    File file(platform::OpenRegularStream(path));
    if (!file) return kOpenFailed;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return kNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kNoMemory;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_init_io(png, file.get());
    Buffers buffers;
    const int code = Decode(png, info, file.get(), target, plan, buffers);
    buffers.relay.Finish();
    png_destroy_read_struct(&png, &info, nullptr);
    return code;
}

int ReadPng(const char* path, Target& target) {
    return ReadPng(path, target, platform::ThreadCount() > 1 ? kRelayPixels : UINT64_MAX, 0, true);
}

int WritePngSerial(const char* path, const Source& source) {
    File file(std::fopen(path, "wb"));
    if (!file) return kOpenFailed;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return kNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return kNoMemory;
    }
    png_init_io(png, file.get());
    std::vector<uint8_t> row;
    int code = Encode(png, info, source, row);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file.release()) != 0 && code == kOk) code = kWriteFailed;
    return code;
}

int WritePng(const char* path, const Source& source) {
    // The pieces depend on the picture alone, so the file is the same whatever threads compress it.
    const int pieceRows = PieceRows(uint64_t(source.Width()) * Channels(source.Choose(true, true)) + 1);
    return WritePngPieces(path, source, platform::ThreadCount(), pieceRows);
}

}  // namespace rastra
