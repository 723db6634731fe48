// BMP files, read and written by hand: uncompressed 1, 4, 8, 24 and 32 bits a pixel, bottom-up or
// top-down, 32-bit with bit-field masks (an alpha mask makes a mask); written as 8 or 24 bits.
#include <bit>
#include <cstring>

#include "platform/regular_file.h"
#include "rastra/formats.h"

namespace rastra {
namespace {

// Little-endian reads and writes, the byte order of every BMP integer.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

enum : uint32_t { kRgb = 0, kBitFields = 3, kAlphaBitFields = 6 };

// One channel of a 32-bit pixel through its bit-field mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A zero mask leaves bits at 0, so Get returns 0 for that channel; mask 0x7C00 gives shift 10
    // and bits 5.
    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    uint8_t Get(uint32_t pixel) const {
        if (bits == 0) return 0;
        uint32_t v = (pixel & mask) >> shift;
        // Eight or more bits keep the top eight: a 10-bit value of 1023 shifted right by 2 gives
        // 255.
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        // Fewer bits are stretched to the full range: 5-bit 31 gives 31*255/31 = 255, and 16 gives
        // 4080/31 = 131.
        return static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
    }
};

}  // namespace

int ReadBmp(const char* path, Target& target) {
    File file(platform::OpenRegularStream(path));
    if (!file) return kOpenFailed;
    FILE* f = file.get();
    // The file's size bounds the pixel offset and row data checked below.
    if (fseeko(f, 0, SEEK_END) != 0) return kBadFile;
    const int64_t fileSize = ftello(f);
    if (fileSize < 0 || fseeko(f, 0, SEEK_SET) != 0) return kBadFile;

    uint8_t fh[14];
    // Zero-filled so fields past a shorter header read as 0; 124 bytes is the longest header
    // accepted.
    uint8_t ih[124] = {};
    if (std::fread(fh, 1, 14, f) != 14 || fh[0] != 'B' || fh[1] != 'M') return kBadFile;
    if (std::fread(ih, 1, 4, f) != 4) return kBadFile;
    const uint32_t headerSize = U32(ih);
    // Only the first 4 bytes were read, to learn the info header's size; the rest of it follows.
    if (headerSize < 40 || headerSize > sizeof ih) return kUnsupported;
    if (std::fread(ih + 4, 1, headerSize - 4, f) != headerSize - 4) return kBadFile;

    // Signed 32-bit fields widened to 64 bits, so the negation and the products below do not
    // overflow.
    const int64_t width = int32_t(U32(ih + 4));
    const int64_t rawHeight = int32_t(U32(ih + 8));
    const int bits = U16(ih + 14);
    const uint32_t compression = U32(ih + 16);
    const uint32_t colorsUsed = U32(ih + 32);
    // A negative height marks top-down rows: -100 gives 100 rows, with the first read going to row
    // 0.
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    // The planes field must be 1.
    if (U16(ih + 12) != 1) return kBadFile;
    if (int code = CheckSize(width, height); code != kOk) return code;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return kUnsupported;
    const bool bitFields = compression == kBitFields || compression == kAlphaBitFields;
    if (compression != kRgb && !(bitFields && bits == 32)) return kUnsupported;

    // Bit-field masks sit in the longer headers, or follow the 40-byte header.
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    int64_t tableEnd = 14 + headerSize;
    if (bitFields) {
        const int count = compression == kAlphaBitFields ? 4 : 3;
        // A header long enough holds the masks at offset 40; a 40-byte header has them in the next
        // 12 or 16 bytes, which then also move back where the palette and pixels may start.
        if (headerSize >= 40 + 4u * count) {
            for (int i = 0; i < count; ++i)
                masks[i] = U32(ih + 40 + 4 * i);
        } else {
            uint8_t extra[16];
            if (std::fread(extra, 1, 4 * count, f) != size_t(4) * count) return kBadFile;
            for (int i = 0; i < count; ++i)
                masks[i] = U32(extra + 4 * i);
            tableEnd += 4 * count;
        }
        // A header of 56 bytes or more has an alpha mask field, read whichever mask compression is
        // used.
        if (headerSize >= 56) masks[3] = U32(ih + 52);
    }

    Shape shape;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    if (bits <= 8) {
        // colorsUsed 0 means the full table of 2^bits entries, for example 16 at 4 bits; each
        // entry takes 4 bytes.
        const uint32_t count = colorsUsed ? colorsUsed : 1u << bits;
        if (count > 256) return kBadFile;
        if (std::fread(shape.palette.data(), 4, count, f) != count) return kBadFile;
        for (uint32_t i = 0; i < count; ++i)
            shape.palette[i * 4 + 3] = 0;
        tableEnd += int64_t(count) * 4;
        shape.layout = Layout::Index;
    } else {
        // 32-bit pixels become RGBA only with a non-zero alpha mask; 24-bit and mask-less 32-bit
        // pixels become RGB.
        shape.layout = bits == 32 && masks[3] != 0 ? Layout::Rgba : Layout::Rgb;
    }

    // The rows must lie in the file after the headers and the palette.
    const int64_t offBits = U32(fh + 10);
    // Rows are padded to a multiple of 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
    // bytes.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (offBits < tableEnd || offBits > fileSize || stride * height > fileSize - offBits) return kBadFile;

    // Begin runs only after every header check, so the target never receives the shape of a file
    // refused later.
    if (int code = target.Begin(shape); code != kOk) return code;

    std::vector<uint8_t> in, out;
    // out holds 4 bytes a pixel, enough for every layout.
    if (!Grow(in, stride) || !Grow(out, width * 4)) return kNoMemory;
    if (fseeko(f, offBits, SEEK_SET) != 0) return kBadFile;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    for (int64_t r = 0; r < height; ++r) {
        if (std::fread(in.data(), 1, stride, f) != size_t(stride)) return kBadFile;
        uint8_t* o = out.data();
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* p = in.data();
            switch (bits) {
                case 1:
                    // Leftmost pixel in the most significant bit: x 9 reads bit 6 of byte 1.
                    o[x] = (p[x / 8] >> (7 - x % 8)) & 1;
                    break;
                case 4:
                    // The high nibble holds the even, left pixel.
                    o[x] = (p[x / 2] >> (x % 2 ? 0 : 4)) & 15;
                    break;
                case 8:
                    o[x] = p[x];
                    break;
                case 24:
                    // The file stores blue, green, red; the output is red, green, blue.
                    o[x * 3 + 0] = p[x * 3 + 2];
                    o[x * 3 + 1] = p[x * 3 + 1];
                    o[x * 3 + 2] = p[x * 3 + 0];
                    break;
                case 32: {
                    const uint32_t v = U32(p + x * 4);
                    // Steps 3 or 4 bytes a pixel, depending on whether the layout has alpha.
                    uint8_t* q = o + x * Channels(shape.layout);
                    q[0] = red.Get(v);
                    q[1] = green.Get(v);
                    q[2] = blue.Get(v);
                    if (shape.layout == Layout::Rgba) q[3] = alpha.Get(v);
                    break;
                }
            }
        }
        // Bottom-up files give the last row first: with height 100, the first row read goes to row
        // 99.
        target.PutRow(static_cast<int>(topDown ? r : height - 1 - r), out.data());
    }
    return kOk;
}

int WriteBmp(const char* path, const Source& source) {
    const int depth = source.Depth();
    // The same 4-byte padding as reading: an 8-bit width of 5 gives (40 + 31) / 32 * 4 = 8-byte
    // rows.
    const uint32_t stride = uint32_t((int64_t(source.Width()) * depth + 31) / 32 * 4);
    // 8-bit output carries a 256-entry palette of 4 bytes each; 24-bit output carries none.
    const uint32_t paletteBytes = depth == 8 ? 1024 : 0;
    const uint32_t offBits = 14 + 40 + paletteBytes;
    const uint32_t imageBytes = stride * uint32_t(source.Height());

    // The header bytes left unset stay zero, among them the compression field, 0 meaning
    // uncompressed.
    uint8_t head[54] = {'B', 'M'};
    Put32(head + 2, offBits + imageBytes);
    Put32(head + 10, offBits);
    Put32(head + 14, 40);
    Put32(head + 18, uint32_t(source.Width()));
    Put32(head + 22, uint32_t(source.Height()));  // positive: bottom-up, like the store
    Put16(head + 26, 1);
    Put16(head + 28, static_cast<uint16_t>(depth));
    Put32(head + 34, imageBytes);
    Put32(head + 38, 3937);  // 100 dpi
    Put32(head + 42, 3937);

    File file(std::fopen(path, "wb"));
    if (!file) return kOpenFailed;
    bool ok = std::fwrite(head, 1, sizeof head, file.get()) == sizeof head;
    if (ok && depth == 8) ok = std::fwrite(source.Palette().data(), 1, 1024, file.get()) == 1024;
    // The store's rows already have the file's order and 4-byte padding.
    for (int y = 0; ok && y < source.Height(); ++y)
        ok = std::fwrite(source.StoreRow(y), 1, stride, file.get()) == stride;
    // The result of fclose is checked because buffered data is written out on closing and can fail
    // there.
    if (std::fclose(file.release()) != 0) ok = false;
    return ok ? kOk : kWriteFailed;
}

}  // namespace rastra
