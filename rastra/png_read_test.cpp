// The PNG reader with its rows relayed to a storing thread, or with its image data inflated whole, gives
// what libpng row by row on one thread gives: the same result code, the same picture, mask, palette and
// transparency bytes, also when the file breaks off or turns corrupt half way through its rows.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rastra/formats.h"
#include "rastra/png_image_data.h"
#include "testdata/temp_folder.h"

namespace {

using rastra::ReadPng;

// A bitmap as the loader hands it over: header and palette in one store before the rows, bottom-up.
struct Plane {
    std::vector<uint8_t> bytes;
    RastraStore store{};
    RastraImageDesc desc{};

    void Describe(int w, int h, int depth) {
        const int stride = (w * depth + 31) / 32 * 4;
        const uint64_t offset = 40 + (depth == 8 ? 1024 : 0);
        bytes.assign(offset + uint64_t(stride) * h, 0);
        store = RastraStore{bytes.data(), bytes.size(), uint64_t(stride), offset};
        desc = RastraImageDesc{&store, 0, 0, 0, w, h, stride, depth / 8, depth, depth == 8 ? 256 : 0};
    }
};

struct Result {
    int code = 0;
    Plane picture, mask;
    RastraRecord record{};
};

// Info first, then stores of the reported size with a mask, then the read with the given plan.
void Read(const std::string& path, uint64_t relayPixels, int batchRows, Result& r,
          bool wholeInflate = false) {
    RastraImageDesc picture{}, mask{};
    r.record.picture = &picture;
    r.record.mask = &mask;
    rastra::Target info(&r.record, true);
    r.code = ReadPng(path.c_str(), info, UINT64_MAX, 0, false);
    if (r.code != rastra::kInfoOnly) return;
    r.picture.Describe(picture.width, picture.height, picture.depth);
    r.mask.Describe(picture.width, picture.height, 8);
    r.record = RastraRecord{};
    r.record.picture = &r.picture.desc;
    r.record.mask = &r.mask.desc;
    rastra::Target target(&r.record, false);
    r.code = ReadPng(path.c_str(), target, relayPixels, batchRows, wholeInflate);
}

void ExpectSame(const Result& one, const Result& relayed, const std::string& what) {
    EXPECT_EQ(relayed.code, one.code) << what;
    EXPECT_TRUE(relayed.picture.bytes == one.picture.bytes) << what;
    EXPECT_TRUE(relayed.mask.bytes == one.mask.bytes) << what;
    EXPECT_EQ(relayed.record.paletteValid, one.record.paletteValid) << what;
    EXPECT_EQ(relayed.record.transparencyValid, one.record.transparencyValid) << what;
    EXPECT_EQ(std::memcmp(relayed.record.palette, one.record.palette, sizeof one.record.palette), 0) << what;
    EXPECT_EQ(
        std::memcmp(relayed.record.transparency, one.record.transparency, sizeof one.record.transparency), 0)
        << what;
}

struct Kind {
    const char* name;
    int colorType, bits;
    bool transparency = false, interlaced = false;
};

// Samples mix smooth runs and noise so that the writer picks every filter; packed for `bits`.
void WriteFixture(const std::string& path, const Kind& k, int w, int h, int level) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, w, h, k.bits, k.colorType,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const bool palette = k.colorType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        png_color colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = png_color{png_byte(i * 7), png_byte(255 - i), png_byte(i * 3)};
        png_set_PLTE(png, info, colours, 1 << k.bits);
    }
    png_color_16 key{};
    key.gray = key.red = key.green = key.blue = 0;
    const png_byte alphas[3] = {0, 90, 200};
    if (k.transparency) png_set_tRNS(png, info, palette ? alphas : nullptr, palette ? 3 : 0, &key);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    uint32_t noise = 99;
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w * channels; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int max = (1 << k.bits) - 1;
                const int value =
                    x % 3 == 0 && y % 5 == 1 ? 0 : (x < w ? x * 5 + y * 3 : int(noise >> 16)) & max;
                if (k.bits == 16) {
                    row[size_t(x) * 2] = uint8_t(value >> 8);
                    row[size_t(x) * 2 + 1] = uint8_t(value);
                } else if (k.bits == 8) {
                    row[size_t(x)] = uint8_t(value);
                } else {
                    const int perByte = 8 / k.bits, shift = 8 - k.bits * (x % perByte + 1);
                    row[size_t(x / perByte)] |= uint8_t(value << shift);
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(PngRead, RelayedRowsAreTheRowsOfOneThread) {
    const Kind kinds[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, true},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey 2 keyed", PNG_COLOR_TYPE_GRAY, 2, true},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
    };
    // One row a batch wraps the ring many times; 3 leaves a short last batch; 0 fits all rows in one.
    const int batchRows[] = {1, 3, 0};
    TempFolder folder;
    for (const Kind& k : kinds) {
        const std::string path = folder / "kind.png";
        WriteFixture(path, k, 37, 23, 6);
        Result one;
        Read(path, UINT64_MAX, 0, one);
        ASSERT_EQ(one.code, rastra::kOk) << k.name;
        for (int batch : batchRows) {
            Result relayed;
            Read(path, 1, batch, relayed);
            ExpectSame(one, relayed, std::string(k.name) + ", batches of " + std::to_string(batch));
        }
        // Below the size the plan relays from, the rows stay on one thread.
        Result small;
        Read(path, 37 * 23 + 1, 1, small);
        ExpectSame(one, small, std::string(k.name) + ", too small to relay");
        // Inflated whole, the rows stored on one thread and on several.
        for (uint64_t from : {uint64_t(1), UINT64_MAX}) {
            Result whole;
            Read(path, from, 0, whole, true);
            ExpectSame(one, whole,
                       std::string(k.name) + ", inflated whole" + (from == 1 ? ", stored on threads" : ""));
        }
    }
}

TEST(PngRead, ABrokenFileStopsTheRelayWithTheCodeAndRowsOfOneThread) {
    TempFolder folder;
    const Kind kinds[] = {{"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8}, {"grey 8", PNG_COLOR_TYPE_GRAY, 8}};
    for (const Kind& k : kinds) {
        // Stored without compression, so that the rows before the break decode before the error comes.
        const std::string good = folder / "good.png";
        WriteFixture(good, k, 256, 96, 0);
        const std::string bytes = ReadFile(good);
        const size_t data = bytes.find("IDAT") + 4;
        std::string corrupt = bytes;
        corrupt.replace(corrupt.size() / 2, 8, "\xDE\xAD\xBE\xEF\xDE\xAD\xBE\xEF");
        struct Break {
            std::string name, bytes;
        } breaks[] = {
            {"cut in the header", bytes.substr(0, 40)},
            {"cut at the data", bytes.substr(0, data + 100)},
            {"cut half way", bytes.substr(0, bytes.size() / 2)},
            {"cut before the end", bytes.substr(0, bytes.size() - 20)},
            {"corrupt half way", corrupt},
        };
        for (const Break& b : breaks) {
            const std::string path = folder / "broken.png";
            WriteFile(path, b.bytes);
            const std::string what = std::string(k.name) + ", " + b.name;
            Result one, relayed, whole;
            Read(path, UINT64_MAX, 0, one);
            Read(path, 1, 5, relayed);
            Read(path, 1, 0, whole, true);
            EXPECT_NE(one.code, rastra::kOk) << what;
            ExpectSame(one, relayed, what);
            ExpectSame(one, whole, what + ", inflated whole");
            if (b.name == "cut half way") {
                EXPECT_NE(one.picture.bytes, std::vector<uint8_t>(one.picture.bytes.size(), 0))
                    << what << ": rows before the break were stored";
            }
        }
    }
}

// A PNG's chunks from the first IDAT on, made here: the filtered rows compressed into one IDAT
// (or `idats` of them), then any chunks given, then IEND.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(data.size() >> (24 - 8 * i));
    out += type + data;
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4),
                            reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    for (int i = 0; i < 4; ++i)
        out += char(crc >> (24 - 8 * i));
    return out;
}

std::string Deflated(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size())),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(PngRead, OnlyPlainImageDataIsInflatedWhole) {
    // Five rows of four grey bytes with filters None, Sub, Paeth, Up and Average.
    const std::string raw = std::string("\0\1\2\3\4", 5) + std::string("\1\5\5\5\5", 5) +
                            std::string("\4\1\0\1\0", 5) + std::string("\2\1\1\1\1", 5) +
                            std::string("\3\0\0\0\0", 5);
    const std::string data = Deflated(raw), end = Chunk("IEND", "");
    std::string badCrc = Chunk("IDAT", data);
    badCrc[badCrc.size() - 1] ^= 1;
    std::string badFilter = raw;
    badFilter[20] = 5;
    const struct Case {
        const char* name;
        std::string chunks;
        bool plain;
    } cases[] = {
        {"one IDAT", Chunk("IDAT", data) + end, true},
        {"split over IDATs", Chunk("IDAT", data.substr(0, 3)) + Chunk("IDAT", data.substr(3)) + end, true},
        {"split over IDATs, one empty",
         Chunk("IDAT", data.substr(0, 1)) + Chunk("IDAT", "") + Chunk("IDAT", data.substr(1, 5)) +
             Chunk("IDAT", data.substr(6)) + end,
         true},
        {"text after the data", Chunk("IDAT", data) + Chunk("tEXt", std::string("a\0b", 3)) + end, false},
        {"a CRC off", badCrc + end, false},
        {"no end", Chunk("IDAT", data), false},
        {"cut", (Chunk("IDAT", data) + end).substr(0, 20), false},
        {"a row short", Chunk("IDAT", Deflated(raw.substr(0, 10))) + end, false},
        {"a row over", Chunk("IDAT", Deflated(raw + raw.substr(0, 5))) + end, false},
        {"bytes after the stream", Chunk("IDAT", data + "xy") + end, false},
        {"filter type 5", Chunk("IDAT", Deflated(badFilter)) + end, false},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 2}) {
            std::vector<uint8_t> chunks(c.chunks.begin(), c.chunks.end());
            rastra::FreshBytes filtered;
            EXPECT_EQ(rastra::InflatePlainImageData(chunks.data(), chunks.size(), 5, 4, threads, filtered),
                      c.plain)
                << c.name;
            if (!c.plain) continue;
            ASSERT_EQ(filtered.size(), raw.size()) << c.name;
            const std::vector<uint8_t> zeros(4, 0);
            for (int y = 0; y < 5; ++y)
                rastra::UnfilterRow(filtered.data() + y * 5,
                                    y > 0 ? filtered.data() + (y - 1) * 5 + 1 : zeros.data(), 4, 1);
            // None: 1 2 3 4; Sub: 5 10 15 20; Paeth over that: the byte above wins but on the left edge;
            // Up: one more than above; Average: half of left plus above, rounded down (33 / 2 = 16).
            const uint8_t expected[] = {0,  1,  2, 3, 4,  1,  5,  10, 15, 20, 4,  6, 10,
                                        16, 20, 2, 7, 11, 17, 21, 3,  3,  7,  12, 16};
            EXPECT_EQ(std::memcmp(filtered.data(), expected, sizeof expected), 0) << c.name;
        }
    }
}

TEST(PngRead, FreshBytesAreZeroedWholeOnAnyThreadCount) {
    // Sizes around the 2 MiB pages the threads split the buffer by.
    const size_t mib = size_t(1) << 20;
    for (size_t size : {size_t(0), size_t(1), 2 * mib - 1, 2 * mib + 1, 9 * mib + 123})
        for (int threads : {1, 2, 3, 7}) {
            rastra::FreshBytes bytes;
            ASSERT_TRUE(bytes.Make(size, threads)) << size << " " << threads;
            ASSERT_EQ(bytes.size(), size);
            EXPECT_TRUE(std::all_of(bytes.data(), bytes.data() + size, [](uint8_t b) { return b == 0; }))
                << size << " " << threads;
        }
}

TEST(PngRead, ImageDataTooSmallForItsClaimedSizeIsNotInflatedWhole) {
    // A header may claim 16384 x 16384 colour pixels over a few bytes of data: deflate cannot inflate
    // them that far, so no buffer of the claimed size is made for them.
    const std::string few = Chunk("IDAT", Deflated(std::string(64, '\0'))) + Chunk("IEND", "");
    std::vector<uint8_t> chunks(few.begin(), few.end());
    rastra::FreshBytes filtered;
    EXPECT_FALSE(rastra::InflatePlainImageData(chunks.data(), chunks.size(), 16384, 16384 * 3, 2, filtered));
    EXPECT_EQ(filtered.data(), nullptr);
    // Data that could fill the picture is still inflated whole, right up to deflate's limit.
    const std::string zeros(200000, '\0');
    const std::string full = Chunk("IDAT", Deflated(zeros)) + Chunk("IEND", "");
    chunks.assign(full.begin(), full.end());
    EXPECT_TRUE(rastra::InflatePlainImageData(chunks.data(), chunks.size(), 1000, 199, 2, filtered));
}

}  // namespace
