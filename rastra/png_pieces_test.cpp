// The PNG writer that compresses in pieces: its files are ordinary PNGs that libpng and zlib read
// without a complaint, their pixels are the picture's, their filtered data is byte for byte what the
// libpng writer compresses, and their bytes are the same for every thread count.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rastra/formats.h"
#include "rastra/png_pieces.h"

namespace {

namespace fs = std::filesystem;
using rastra::Layout;

// A bottom-up bitmap with its header and palette in one store, and an optional mask, as the loader
// hands them to the library.
struct Picture {
    struct Plane {
        std::vector<uint8_t> bytes;
        RastraStore store{};
        RastraImageDesc desc{};
    };
    Plane picture, mask;
    RastraRecord record{};

    static void Describe(Plane& plane, int w, int h, int depth, int entries) {
        const int stride = (w * depth + 31) / 32 * 4;
        const uint64_t offset = 40 + uint64_t(entries) * 4;
        plane.bytes.assign(offset + uint64_t(stride) * h, 0);
        plane.store = RastraStore{plane.bytes.data(), plane.bytes.size(), uint64_t(stride), offset};
        plane.desc.store = &plane.store;
        plane.desc.width = w;
        plane.desc.height = h;
        plane.desc.stride = stride;
        plane.desc.depth = depth;
        plane.desc.paletteEntries = entries;
    }

    // Mixed: ramps on the left, halving runs in the middle, noise on the right, so that rows choose
    // every filter. Noise: all noise (stored blocks). Flat: all zeros. Bands: three rows of each in turn.
    enum class Fill { Mixed, Noise, Flat, Bands };

    Picture(int w, int h, Layout layout, Fill fill = Fill::Mixed) {
        const bool eight = layout == Layout::Index || layout == Layout::Grey || layout == Layout::GreyAlpha;
        const int depth = eight ? 8 : 24;
        Describe(picture, w, h, depth, eight ? 256 : 0);
        if (eight) {
            for (int i = 0; i < 256; ++i) {
                uint8_t* e = picture.bytes.data() + 40 + i * 4;
                const bool grey = layout != Layout::Index;
                e[0] = uint8_t(i);
                e[1] = uint8_t(grey ? i : 255 - i);
                e[2] = uint8_t(grey ? i : i * 7);
            }
        }
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y) {
            uint8_t* row =
                picture.bytes.data() + picture.store.dataOffset + uint64_t(picture.desc.stride) * y;
            for (int x = 0; x < w * depth / 8; ++x) {
                noise = noise * 1103515245u + 12345u;
                const Fill band = fill == Fill::Bands ? Fill(y / 3 % 3) : fill;
                const int third = band == Fill::Noise ? 2 : band == Fill::Flat ? -1 : x * 3 / (w * depth / 8);
                row[x] = third < 0    ? 0
                         : third == 0 ? uint8_t(x * 3 + y * 5)
                         : third == 1 ? uint8_t(255 >> (x * 8 / depth % 8))
                                      : uint8_t(noise >> 24);
            }
        }
        record.picture = &picture.desc;
        if (layout == Layout::Rgba || layout == Layout::GreyAlpha) {
            Describe(mask, w, h, 8, 0);
            for (size_t i = mask.store.dataOffset; i < mask.bytes.size(); ++i)
                mask.bytes[i] = fill == Fill::Flat ? 255 : uint8_t(i * 31 / 7);
            record.mask = &mask.desc;
        }
    }
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image data of a PNG file, inflated: filter bytes and filtered rows, `expected` bytes of them.
std::vector<uint8_t> FilteredData(const std::string& path, size_t expected) {
    const std::vector<uint8_t> file = ReadBytes(path);
    std::vector<uint8_t> compressed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t size =
            uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), file.begin() + long(at) + 8,
                              file.begin() + long(at + 8 + size));
        at += 12 + size;
    }
    std::vector<uint8_t> data(expected + 1);
    uLongf size = data.size();
    EXPECT_EQ(uncompress(data.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK) << path;
    data.resize(size);
    return data;
}

// Reads the file with libpng, failing the test on any error or warning; rows as stored, top first.
std::vector<std::vector<uint8_t>> DecodeStrictly(const std::string& path, int& colourType) {
    struct Report {
        static void Error(png_structp png, png_const_charp message) {
            ADD_FAILURE() << "libpng error: " << message;
            png_longjmp(png, 1);
        }
        static void Warning(png_structp, png_const_charp message) {
            ADD_FAILURE() << "libpng warning: " << message;
        }
    };
    std::vector<std::vector<uint8_t>> rows;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Report::Error, Report::Warning);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        colourType = png_get_color_type(png, info);
        rows.resize(png_get_image_height(png, info), std::vector<uint8_t>(png_get_rowbytes(png, info)));
        for (auto& row : rows)
            png_read_row(png, row.data(), nullptr);
        png_read_end(png, end);
    }
    png_destroy_read_struct(&png, &info, &end);
    std::fclose(file);
    return rows;
}

class PngPiecesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("png_pieces_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(PngPiecesTest, PiecesDecodeToThePictureWithTheSingleThreadedFiltering) {
    using Fill = Picture::Fill;
    struct Case {
        int width, height;
        Layout layout;
        int pieceRows;
        Fill fill;
    } cases[] = {
        {7, 1, Layout::Rgb, 1, Fill::Mixed},         // one row, one piece
        {40, 1, Layout::Grey, 1, Fill::Mixed},       // one row: filters that use the row above are not tried
        {1, 1, Layout::Rgba, 1, Fill::Mixed},        // one pixel: no filter at all
        {33, 10, Layout::Rgba, 3, Fill::Mixed},      // rows not divisible by the piece size
        {1, 50, Layout::Grey, 7, Fill::Mixed},       // narrow
        {5000, 9, Layout::Rgb, 2, Fill::Mixed},      // wide
        {20, 40, Layout::Index, 6, Fill::Mixed},     // palette rows stay unfiltered
        {9, 13, Layout::GreyAlpha, 1, Fill::Mixed},  // one-row pieces
        {64, 300, Layout::Rgb, 16, Fill::Mixed},     // many pieces
        {700, 60, Layout::Rgba, 7, Fill::Noise},     // stored blocks
        {300, 90, Layout::Grey, 10, Fill::Flat},     // pieces of a few symbols
        {500, 40, Layout::GreyAlpha, 3, Fill::Bands},  // noise, flat and mixed pieces in turn
        {200, 45, Layout::Index, 3, Fill::Bands},
        // Pieces of the writer's size, each of several blocks.
        {1000, 800, Layout::Rgb, rastra::PieceRows(3001), Fill::Mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " layout " << int(c.layout)
                                        << " pieces of " << c.pieceRows << " rows, fill " << int(c.fill));
        Picture picture(c.width, c.height, c.layout, c.fill);
        rastra::Source source;
        ASSERT_EQ(source.Open(&picture.record), rastra::kOk);
        ASSERT_EQ(source.Choose(true, true), c.layout);
        const std::string pieces = Path("pieces.png"), serial = Path("serial.png");
        ASSERT_EQ(rastra::WritePngPieces(pieces.c_str(), source, 2, c.pieceRows), rastra::kOk);
        ASSERT_EQ(rastra::WritePngSerial(serial.c_str(), source), rastra::kOk);

        const size_t filtered = size_t(c.height) * (size_t(c.width) * rastra::Channels(c.layout) + 1);
        EXPECT_EQ(FilteredData(pieces, filtered), FilteredData(serial, filtered));
        int colourType = -1;
        const auto rows = DecodeStrictly(pieces, colourType);
        EXPECT_EQ(colourType, rastra::PngColourType(c.layout));
        ASSERT_EQ(rows.size(), size_t(c.height));
        std::vector<uint8_t> expected(size_t(c.width) * rastra::Channels(c.layout));
        for (int y = 0; y < c.height; ++y) {
            source.GetRow(y, c.layout, expected.data());
            ASSERT_EQ(rows[size_t(y)], expected) << "row " << y;
        }

        const std::vector<uint8_t> bytes = ReadBytes(pieces);
        for (int threads : {1, 7}) {
            ASSERT_EQ(rastra::WritePngPieces(pieces.c_str(), source, threads, c.pieceRows), rastra::kOk);
            EXPECT_TRUE(ReadBytes(pieces) == bytes) << threads << " threads";
        }
    }
}

TEST_F(PngPiecesTest, EveryThreadCountWritesTheSameFile) {
    Picture picture(300, 200, Layout::Rgb);
    rastra::Source source;
    ASSERT_EQ(source.Open(&picture.record), rastra::kOk);
    std::vector<uint8_t> first;
    for (int threads : {1, 2, 3, 7}) {
        const std::string path = Path("t" + std::to_string(threads) + ".png");
        ASSERT_EQ(rastra::WritePngPieces(path.c_str(), source, threads, 9), rastra::kOk);
        if (first.empty())
            first = ReadBytes(path);
        else
            EXPECT_EQ(ReadBytes(path), first) << threads << " threads";
    }
    EXPECT_EQ(rastra::WritePngPieces(Path("missing/x.png").c_str(), source, 2, 9), rastra::kOpenFailed);
}

}  // namespace
