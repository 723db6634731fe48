#include "rastra/png_image_data.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace rastra {
namespace {

// The most bytes one byte of a deflate stream can inflate to.
constexpr uint64_t kMostInflated = 1032;

uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The chunk at `at`: its type and data, when the chunk lies whole inside the buffer and its CRC is good.
struct Chunk {
    const uint8_t* type = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t next = 0;  // where the following chunk starts
};

bool ReadChunk(const uint8_t* bytes, size_t size, size_t at, Chunk& chunk) {
    if (size < 12 || at > size - 12) return false;
    const uint32_t length = Big32(bytes + at);
    if (length > 0x7fffffffu || length > size - 12 - at) return false;
    chunk.type = bytes + at + 4;
    chunk.data = bytes + at + 8;
    chunk.length = length;
    chunk.next = at + 12 + length;
    const uLong crc = crc32(crc32(0, chunk.type, 4), chunk.data, uInt(length));
    return crc == Big32(chunk.data + length);
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

bool InflatePlainImageData(uint8_t* chunks, size_t size, uint32_t rows, size_t rowBytes, int threads,
                           FreshBytes& filtered) {
    // The IDAT chunks' data, gathered into one stream at the start of the buffer: each chunk's data moves
    // down over the lengths, types and CRCs before it, never onto a byte still to be read.
    size_t at = 0, gathered = 0;
    Chunk chunk;
    while (ReadChunk(chunks, size, at, chunk) && std::memcmp(chunk.type, "IDAT", 4) == 0) {
        std::memmove(chunks + gathered, chunk.data, chunk.length);
        gathered += chunk.length;
        at = chunk.next;
    }
    if (gathered == 0 || !ReadChunk(chunks, size, at, chunk) || std::memcmp(chunk.type, "IEND", 4) != 0 ||
        chunk.length != 0)
        return false;
    if (rowBytes + 1 > SIZE_MAX / std::max<uint32_t>(rows, 1)) return false;
    // Deflate expands at most about 1032 to 1: a picture its data cannot fill is not worth the zeroed
    // buffer of its claimed size (libpng's row by row reading finds where the data ends).
    const uint64_t claimed = uint64_t(rows) * (rowBytes + 1);
    if (claimed / kMostInflated > gathered) return false;
    if (!filtered.Make(size_t(claimed), threads)) return false;

    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return false;
    size_t consumed = 0, produced = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), chunks, gathered, filtered.data(), filtered.size(),
                                      &consumed, &produced) != LIBDEFLATE_SUCCESS ||
        consumed != gathered || produced != filtered.size())
        return false;
    for (uint32_t y = 0; y < rows; ++y)
        if (filtered.data()[size_t(y) * (rowBytes + 1)] > 4) return false;
    return true;
}

void UnfilterRow(uint8_t* row, const uint8_t* previous, size_t rowBytes, int bpp) {
    const int type = row[0];
    uint8_t* x = row + 1;
    const size_t lead = std::min(rowBytes, size_t(bpp));
    switch (type) {
        case 1:
            for (size_t i = lead; i < rowBytes; ++i)
                x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < rowBytes; ++i)
                x[i] = static_cast<uint8_t>(x[i] + previous[i]);
            break;
        case 3:
            for (size_t i = 0; i < lead; ++i)
                x[i] = static_cast<uint8_t>(x[i] + previous[i] / 2);
            for (size_t i = lead; i < rowBytes; ++i)
                x[i] = static_cast<uint8_t>(x[i] + (x[i - bpp] + previous[i]) / 2);
            break;
        case 4:
            for (size_t i = 0; i < lead; ++i)
                x[i] = static_cast<uint8_t>(x[i] + previous[i]);
            for (size_t i = lead; i < rowBytes; ++i)
                x[i] = static_cast<uint8_t>(x[i] + Paeth(x[i - bpp], previous[i], previous[i - bpp]));
            break;
        default:
            break;
    }
}

}  // namespace rastra
