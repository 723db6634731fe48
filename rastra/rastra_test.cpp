// Tests of the image-file library through its four exported entry points, as the loader uses them.
// Fixtures are written here: by the library itself, by libpng, libjpeg and libtiff directly, or by hand.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rastra/include/rastra_record.h"

namespace {

namespace fs = std::filesystem;

// Holds the handle and the four resolved entry points. A symbol that is missing stays null, and
// all four stay null when the library does not load.
struct Library {
    void* handle = nullptr;
    RastraTypeFn type = nullptr;
    RastraInfoFn info = nullptr;
    RastraReadFn read = nullptr;
    RastraWriteFn write = nullptr;
};

// Loads the library once per process, the first time it is needed, and never closes it. RTLD_NOW
// resolves every symbol at load time. SetUp checks the handle and all four pointers, so a failed
// load ends each test with the dlerror text instead of a call through null.
const Library& Rastra() {
    static const Library library = [] {
        Library l;
        const std::string path = std::string(SHEENOVA_BIN_DIR) + "/Rastra.dl";
        l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) return l;
        l.type = reinterpret_cast<RastraTypeFn>(dlsym(l.handle, "Rastra_Type"));
        l.info = reinterpret_cast<RastraInfoFn>(dlsym(l.handle, "Rastra_Info"));
        l.read = reinterpret_cast<RastraReadFn>(dlsym(l.handle, "Rastra_Read"));
        l.write = reinterpret_cast<RastraWriteFn>(dlsym(l.handle, "Rastra_Write"));
        return l;
    }();
    return library;
}

// A bitmap laid out like the engine's: 40-byte header, palette, rows bottom-up, followed by guard
// bytes outside the store that nothing may touch.
class Bitmap {
  public:
    // The library must not write past the store. The 64 bytes after it are filled with 0xA5 and
    // checked after each read.
    static constexpr int kGuard = 64;

    // Rows are padded to a multiple of 4 bytes. At width 13 and depth 24 that is (312 + 31) / 32 *
    // 4 = 40 bytes, one more than the 39 used. An 8-bit bitmap gets 256 palette entries, which
    // puts its rows at offset 40 + 1024 = 1064.
    Bitmap(int width, int height, int depth)
        : width_(width),
          height_(height),
          depth_(depth),
          stride_((width * depth + 31) / 32 * 4),
          entries_(depth == 8 ? 256 : 0),
          offset_(40 + entries_ * 4) {
        // The 40 header bytes stay zero; only the palette, the rows and the guard are ever filled.
        bytes_.assign(offset_ + size_t(stride_) * height + kGuard, 0);
        std::memset(bytes_.data() + StoreSize(), 0xA5, kGuard);
        // By default each palette entry holds its own index in its three colour bytes, a grey
        // ramp; MakeIndexed may overwrite it.
        for (int i = 0; i < entries_; ++i)
            std::memset(bytes_.data() + 40 + i * 4, i, 3);
        // The store pointer stays null here and is set by Desc. The bytes per pixel are at least
        // 1, so an 8-bit depth gives 1.
        desc_ =
            RastraImageDesc{nullptr, int32_t(StoreSize()),   entries_ * 4, stride_ * height, width, height,
                            stride_, std::max(depth / 8, 1), depth,        entries_};
    }

    // Rebuilds the store on every call so that it points at the current bytes. Both the returned
    // descriptor and the store live inside this object, so the Bitmap must not move while a record
    // holds them. Loaded meets this by keeping its bitmaps behind unique_ptr.
    RastraImageDesc* Desc() {
        // The store's size covers the header, the palette and the rows, but not the guard. Its
        // last field is where the first stored row begins.
        store_ = RastraStore{bytes_.data(), StoreSize(), uint64_t(stride_), uint64_t(offset_)};
        desc_.store = &store_;
        return &desc_;
    }
    // Rows are stored bottom-up, so the top row is the last one in the store. With height 7, yTop
    // 0 maps to stored row 6.
    uint8_t* Row(int yTop) { return bytes_.data() + offset_ + size_t(stride_) * (height_ - 1 - yTop); }
    uint8_t* Palette() { return bytes_.data() + 40; }
    bool GuardIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (bytes_[StoreSize() + i] != 0xA5) return false;
        return true;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return depth_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    // Header plus palette plus all rows; the guard starts right after it.
    uint64_t StoreSize() const { return offset_ + uint64_t(stride_) * height_; }

    int width_, height_, depth_, stride_, entries_, offset_;
    std::vector<uint8_t> bytes_;
    RastraStore store_{};
    RastraImageDesc desc_{};
};

struct Pixel {
    int r, g, b, a;
};

// A file read the way the loader reads it: Info, then stores of the reported size, then Read.
struct Loaded {
    // -1 until a call to the library sets it.
    int code = -1;
    int width = 0, height = 0, depth = 0, maskDepth = 0;
    RastraRecord record{};
    std::unique_ptr<Bitmap> picture, mask;

    // For an 8-bit picture, the index is looked up in the palette the library returned in the
    // record, not in the bitmap's own palette. Entries are 4 bytes in blue, green, red order,
    // which is why red is p[2]. Alpha always comes from the 8-bit mask bitmap.
    Pixel At(int x, int y) const {
        const uint8_t* p = depth == 8 ? record.palette + picture->Row(y)[x] * 4 : picture->Row(y) + x * 3;
        return {p[2], p[1], p[0], mask->Row(y)[x]};
    }
};

// Sizes the stores the way the loader does. First Info runs with empty descriptors on the stack to
// learn the sizes. Then bitmaps of exactly those sizes are made: the mask is always 8 bits, even
// for files without alpha. Finally Read fills them. If Info fails, only code is set.
Loaded Load(const std::string& path) {
    Loaded l;
    RastraImageDesc picture{}, mask{};
    l.record.picture = &picture;
    l.record.mask = &mask;
    l.code = Rastra().info(path.c_str(), &l.record);
    if (l.code != 0) return l;
    l.width = picture.width;
    l.height = picture.height;
    l.depth = picture.depth;
    l.maskDepth = mask.depth;
    l.picture = std::make_unique<Bitmap>(l.width, l.height, l.depth);
    l.mask = std::make_unique<Bitmap>(l.width, l.height, 8);
    // Clears whatever Info wrote into the record, including the pointers to the stack descriptors,
    // before the real stores are attached.
    l.record = RastraRecord{};
    l.record.picture = l.picture->Desc();
    l.record.mask = l.mask->Desc();
    l.code = Rastra().read(path.c_str(), &l.record);
    // The guards are checked whatever Read returned, because a failed read must not overrun the
    // store either.
    EXPECT_TRUE(l.picture->GuardIntact() && l.mask->GuardIntact()) << path;
    return l;
}

// The mask is optional. Quality defaults to 100 so that JPEG round trips stay as close as the
// library allows.
int Save(const std::string& path, Bitmap& picture, Bitmap* mask, int quality = 100) {
    RastraRecord record{};
    record.picture = picture.Desc();
    record.mask = mask ? mask->Desc() : nullptr;
    record.writeFlag = 1;
    record.quality = quality;
    return Rastra().write(path.c_str(), &record);
}

// Compares every pixel (colour through the palette for 8-bit pictures) and the mask, which is opaque
// for files without alpha.
void ExpectPixels(const Loaded& l, const std::function<Pixel(int, int)>& expected, int tolerance,
                  const std::string& what) {
    ASSERT_EQ(l.code, 0) << what;
    if (l.depth == 8) {
        EXPECT_EQ(l.record.paletteValid, 1) << what;
    }
    // Only the first three mismatching pixels are reported; later ones are still counted. Colour
    // may differ by up to the tolerance, but alpha must match exactly.
    int faults = 0;
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            const Pixel got = l.At(x, y), want = expected(x, y);
            const bool same = std::abs(got.r - want.r) <= tolerance &&
                              std::abs(got.g - want.g) <= tolerance &&
                              std::abs(got.b - want.b) <= tolerance && got.a == want.a;
            if (!same && faults++ < 3) {
                ADD_FAILURE() << what << " at " << x << "," << y << ": got " << got.r << " " << got.g << " "
                              << got.b << " " << got.a << ", want " << want.r << " " << want.g << " "
                              << want.b << " " << want.a;
            }
        }
    }
}

// A sample pattern for a file of `bits` per sample: below 8 bits its low bits; at 16 bits a multiple
// of 257, so that the 8-bit value is exact.
unsigned Sample(int x, int y, int c, int bits) {
    // With x 1, y 0, c 0 this gives 37. At 2 bits that becomes 37 & 3 = 1; at 16 bits, 37 * 257 =
    // 9509.
    const unsigned v = unsigned(x * 37 + y * 91 + c * 53) & 255;
    if (bits < 8) return v & ((1u << bits) - 1);
    return bits == 16 ? v * 257 : v;
}
int To8(unsigned v, int bits) {
    // Widens a low-bit sample to 0..255 and narrows a 16-bit one. A 2-bit 1 becomes 1 * 255 / 3 =
    // 85, and 9509 at 16 bits becomes 37.
    return int(bits == 16 ? v / 257 : bits < 8 ? v * 255 / ((1u << bits) - 1) : v);
}
Pixel PaletteColour(int i) {
    // Index 1 gives red 7, green 254, blue 13, fully opaque.
    return {(i * 7) & 255, 255 - i, (i * 13) & 255, 255};
}

// Packs one row of samples, most significant bits first; 16-bit samples big-endian or in host order.
std::vector<uint8_t> PackRow(int width, int channels, int bits, bool bigEndian,
                             const std::function<unsigned(int, int)>& sample) {
    // Row size is rounded up to whole bytes: 11 one-channel 2-bit samples make 22 bits, so 3
    // bytes.
    std::vector<uint8_t> row((size_t(width) * channels * bits + 7) / 8);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
            const size_t i = size_t(x) * channels + c;
            const unsigned v = sample(x, c);
            if (bits == 16) {
                const uint16_t w = uint16_t(v);
                // The PNG fixtures pass big-endian; the TIFF fixtures and hand-built BMPs pass
                // host order.
                if (bigEndian) {
                    row[i * 2] = uint8_t(w >> 8);
                    row[i * 2 + 1] = uint8_t(w);
                } else {
                    std::memcpy(&row[i * 2], &w, 2);
                }
            } else if (bits == 8) {
                row[i] = uint8_t(v);
            } else {
                // Sub-byte samples fill each byte from its top bit down. At 2 bits, sample index 1
                // lands in byte 0 with a shift of 8 - 2 - 2 = 4, in bits 5 and 4.
                row[i * bits / 8] |= uint8_t(v << (8 - bits - (i * bits) % 8));
            }
        }
    }
    return row;
}

class RastraTest : public testing::Test {
  protected:
    // Stops the test if the library or any entry point is missing. Each test gets its own mkdtemp
    // directory, and TearDown removes it.
    void SetUp() override {
        ASSERT_NE(Rastra().handle, nullptr) << dlerror();
        ASSERT_TRUE(Rastra().type && Rastra().info && Rastra().read && Rastra().write);
        char pattern[] = "/tmp/rastra_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// Pictures to write: a colour picture, an alpha pattern, a grey picture and one with its own palette,
// smooth enough for JPEG to keep close to them.
Pixel Colour(int x, int y) {
    // For the 13 x 7 round trip every channel stays within 0..255: red reaches at most 138, green
    // falls to no less than 122, blue reaches at most 162. MakeColour keeps only the low byte for
    // larger pictures.
    return {x * 9 + y * 5, 200 - x * 5 - y * 3, 60 + x * 3 + y * 11, 255};
}
int Alpha(int x, int y) {
    // Wraps at 256, so the mask runs through many alpha levels even in a small picture.
    return (x * 20 + y * 30) & 255;
}
int Level(int x, int y) {
    // The largest value at 13 x 7 is 12 * 15 + 6 * 9 = 234, so it is always a valid index.
    return x * 15 + y * 9;
}
Pixel OwnPalette(int i) {
    // Differs from the grey ramp at most indices, so a palette lost on the way would show as wrong
    // colours.
    return {i, 255 - i / 2, i / 3, 255};
}

std::unique_ptr<Bitmap> MakeColour(int w, int h) {
    auto b = std::make_unique<Bitmap>(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = Colour(x, y);
            uint8_t* q = b->Row(y) + x * 3;
            q[0] = uint8_t(p.b), q[1] = uint8_t(p.g), q[2] = uint8_t(p.r);
        }
    return b;
}
std::unique_ptr<Bitmap> MakeMask(int w, int h) {
    auto b = std::make_unique<Bitmap>(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Row(y)[x] = uint8_t(Alpha(x, y));
    return b;
}
// With grey set, the Bitmap's default ramp stays as the palette; otherwise OwnPalette replaces it.
// Either way the pixels are Level indices.
std::unique_ptr<Bitmap> MakeIndexed(int w, int h, bool grey) {
    auto b = std::make_unique<Bitmap>(w, h, 8);
    if (!grey)
        for (int i = 0; i < 256; ++i) {
            const Pixel p = OwnPalette(i);
            uint8_t* e = b->Palette() + i * 4;
            e[0] = uint8_t(p.b), e[1] = uint8_t(p.g), e[2] = uint8_t(p.r);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Row(y)[x] = uint8_t(Level(x, y));
    return b;
}

TEST_F(RastraTest, RoundTripsEveryWrittenFormat) {
    enum Kind { kColour, kColourMask, kGrey, kPalette };
    // Each case lists what comes back. A BMP drops the mask (maskDepth 0). A palette picture saved
    // as JPEG reads back as 24-bit. JPEG is allowed a tolerance of 16. The mixed-case names check
    // that extensions are matched without regard to case.
    struct Case {
        const char* name;
        Kind kind;
        int depth, maskDepth, tolerance;
    } cases[] = {
        {"a.png", kColour, 24, 0, 0},  {"b.PNG", kColourMask, 24, 8, 0},
        {"c.png", kGrey, 8, 0, 0},     {"d.png", kPalette, 8, 0, 0},
        {"a.tif", kColour, 24, 0, 0},  {"b.tiff", kColourMask, 24, 8, 0},
        {"c.tif", kGrey, 8, 0, 0},     {"d.TIF", kPalette, 8, 0, 0},
        {"a.bmp", kColour, 24, 0, 0},  {"b.bmp", kColourMask, 24, 0, 0},
        {"c.bmp", kGrey, 8, 0, 0},     {"d.Bmp", kPalette, 8, 0, 0},
        {"a.jpg", kColour, 24, 0, 16}, {"b.jpeg", kColourMask, 24, 0, 16},
        {"c.JPG", kGrey, 8, 0, 16},    {"d.jpg", kPalette, 24, 0, 16},
    };
    const int w = 13, h = 7;  // odd sizes: rows carry padding
    for (const Case& c : cases) {
        std::unique_ptr<Bitmap> picture = c.kind == kGrey      ? MakeIndexed(w, h, true)
                                          : c.kind == kPalette ? MakeIndexed(w, h, false)
                                                               : MakeColour(w, h);
        std::unique_ptr<Bitmap> mask = c.kind == kColourMask ? MakeMask(w, h) : nullptr;
        ASSERT_EQ(Save(Path(c.name), *picture, mask.get()), 0) << c.name;
        const Loaded l = Load(Path(c.name));
        ASSERT_EQ(l.code, 0) << c.name;
        EXPECT_EQ(l.width, w);
        EXPECT_EQ(l.height, h);
        EXPECT_EQ(l.depth, c.depth) << c.name;
        EXPECT_EQ(l.maskDepth, c.maskDepth) << c.name;
        ExpectPixels(
            l,
            [&](int x, int y) {
                Pixel p = c.kind == kGrey      ? Pixel{Level(x, y), Level(x, y), Level(x, y), 255}
                          : c.kind == kPalette ? OwnPalette(Level(x, y))
                                               : Colour(x, y);
                // Only files that kept the mask get the Alpha pattern; for the rest ExpectPixels
                // expects an opaque mask.
                if (c.maskDepth) p.a = Alpha(x, y);
                return p;
            },
            c.tolerance, c.name);
    }
}

// Builds each PNG with libpng directly. Palette files and grey files without an alpha mask come
// back as 8-bit. Grey with a tRNS key at 16 bits, and every type with an alpha channel, come back
// as 24-bit plus an 8-bit mask.
TEST_F(RastraTest, ReadsPngOfEveryColourTypeAndDepth) {
    struct Case {
        int colorType, bits;
        bool transparency, interlaced;
        int depth, maskDepth;
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1, false, false, 8, 0},
        {PNG_COLOR_TYPE_GRAY, 2, false, false, 8, 0},
        {PNG_COLOR_TYPE_GRAY, 4, true, false, 8, 0},
        {PNG_COLOR_TYPE_GRAY, 8, true, false, 8, 0},
        {PNG_COLOR_TYPE_GRAY, 16, false, false, 8, 0},
        {PNG_COLOR_TYPE_GRAY, 16, true, false, 24, 8},
        {PNG_COLOR_TYPE_PALETTE, 1, false, false, 8, 0},
        {PNG_COLOR_TYPE_PALETTE, 2, true, false, 8, 0},
        {PNG_COLOR_TYPE_PALETTE, 4, false, true, 8, 0},
        {PNG_COLOR_TYPE_PALETTE, 8, true, false, 8, 0},
        {PNG_COLOR_TYPE_RGB, 8, false, false, 24, 0},
        {PNG_COLOR_TYPE_RGB, 16, false, true, 24, 0},
        {PNG_COLOR_TYPE_RGB, 8, true, false, 24, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 24, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, 24, 8},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true, 24, 8},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 24, 8},
    };
    const int w = 11, h = 6;
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.colorType) + " bits " + std::to_string(c.bits) +
                                 (c.transparency ? " tRNS" : "") + (c.interlaced ? " interlaced" : "");
        const std::string path = Path("variant.png");
        const bool palette = c.colorType == PNG_COLOR_TYPE_PALETTE;
        // Palette pixels are one index sample, so they pack like grey.
        const int channels = c.colorType == PNG_COLOR_TYPE_GRAY         ? 1
                             : c.colorType == PNG_COLOR_TYPE_PALETTE    ? 1
                             : c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                             : c.colorType == PNG_COLOR_TYPE_RGB        ? 3
                                                                        : 4;
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_init_io(png, f);
            png_set_IHDR(png, info, w, h, c.bits, c.colorType,
                         c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            if (palette) {
                std::vector<png_color> colours(1u << c.bits);
                for (size_t i = 0; i < colours.size(); ++i) {
                    const Pixel p = PaletteColour(int(i));
                    colours[i] = png_color{png_byte(p.r), png_byte(p.g), png_byte(p.b)};
                }
                png_set_PLTE(png, info, colours.data(), int(colours.size()));
            }
            // Since Sample of pixel 0,0 is 0 on every channel, the key is 0, and every pixel whose
            // samples match pixel 0,0 is transparent.
            png_color_16 key{};
            key.gray = png_uint_16(Sample(0, 0, 0, c.bits));
            key.red = png_uint_16(Sample(0, 0, 0, c.bits));
            key.green = png_uint_16(Sample(0, 0, 1, c.bits));
            key.blue = png_uint_16(Sample(0, 0, 2, c.bits));
            const png_byte alphas[2] = {40, 200};  // shorter than the palette: the rest is opaque
            // For palette files, entries 0 and 1 get alphas 40 and 200 and the key is not passed.
            // Other types pass no alpha list, only the key.
            if (c.transparency) png_set_tRNS(png, info, palette ? alphas : nullptr, palette ? 2 : 0, &key);
            png_write_info(png, info);
            // The rows are kept alive in their own vectors because png_write_image reads them
            // through the pointer array.
            std::vector<std::vector<uint8_t>> rows;
            std::vector<png_bytep> pointers;
            for (int y = 0; y < h; ++y)
                rows.push_back(PackRow(w, channels, c.bits, true,
                                       [&](int x, int ch) { return Sample(x, y, ch, c.bits); }));
            for (auto& r : rows)
                pointers.push_back(r.data());
            png_write_image(png, pointers.data());
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
        }
        const Loaded l = Load(path);
        ASSERT_EQ(l.code, 0) << what;
        EXPECT_EQ(l.depth, c.depth) << what;
        EXPECT_EQ(l.maskDepth, c.maskDepth) << what;
        const auto level = [&](int x, int y, int ch) { return To8(Sample(x, y, ch, c.bits), c.bits); };
        ExpectPixels(
            l,
            [&](int x, int y) -> Pixel {
                // Keyed pixels count only when the reader produced a mask. Grey compares one
                // sample; RGB compares all three against pixel 0,0.
                const bool keyed = c.transparency && c.maskDepth &&
                                   Sample(x, y, 0, c.bits) == Sample(0, 0, 0, c.bits) &&
                                   (channels == 1 || (Sample(x, y, 1, c.bits) == Sample(0, 0, 1, c.bits) &&
                                                      Sample(x, y, 2, c.bits) == Sample(0, 0, 2, c.bits)));
                const int a = c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA  ? level(x, y, 1)
                              : c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? level(x, y, 3)
                              : keyed                                   ? 0
                                                                        : 255;
                // Palette pixels are expected opaque in the mask; their alphas are reported
                // through the transparency table instead.
                if (palette) return PaletteColour(int(Sample(x, y, 0, c.bits)));
                if (channels <= 2) return {level(x, y, 0), level(x, y, 0), level(x, y, 0), a};
                return {level(x, y, 0), level(x, y, 1), level(x, y, 2), a};
            },
            0, what);
        // Palette and low-depth grey transparency comes as the table, not as a mask.
        EXPECT_EQ(l.record.transparencyValid != 0, c.transparency && c.depth == 8) << what;
        if (c.transparency && palette) {
            EXPECT_EQ(l.record.transparency[0], 40);
            EXPECT_EQ(l.record.transparency[1], 200);
            EXPECT_EQ(l.record.transparency[2], 255);
        } else if (c.transparency && c.depth == 8) {
            // The key is pixel 0,0's sample, which is 0, so only entry 0 of the table is 0 and all
            // others are 255.
            const int key = To8(Sample(0, 0, 0, c.bits), c.bits);
            for (int i = 0; i < 256; ++i)
                EXPECT_EQ(l.record.transparency[i], i == key ? 0 : 255) << what;
        }
    }
}

// Writes a contiguous, deflate-compressed TIFF. It has one alpha extra sample when asked, and a
// colour map widened to 16 bits by 257. The image goes either in strips of two rows or in a single
// 16 x 16 tile. An ASSERT failure here returns from this function only.
void WriteTiffFile(const std::string& path, int w, int h, uint16_t photometric, int bits, int samples,
                   bool alpha, bool tiled, bool secondPage) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        // A colour map needs 2^bits entries per channel.
        std::vector<uint16_t> r(1u << bits), g(r.size()), b(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const Pixel p = PaletteColour(int(i));
            r[i] = uint16_t(p.r * 257), g[i] = uint16_t(p.g * 257), b[i] = uint16_t(p.b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const auto row = [&](int y) {
        return PackRow(w, samples, bits, false, [&](int x, int c) { return Sample(x, y, c, bits); });
    };
    if (tiled) {
        // One 16 x 16 tile holds the whole (smaller) picture; 8-bit samples only.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        // Rows in the tile are 16 * samples bytes apart, which assumes one byte per sample.
        // Columns and rows beyond the picture stay zero.
        std::vector<uint8_t> tile(16 * 16 * samples);
        for (int y = 0; y < h; ++y) {
            const std::vector<uint8_t> r = row(y);
            std::memcpy(tile.data() + y * 16 * samples, r.data(), r.size());
        }
        ASSERT_GT(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> r = row(y);
            ASSERT_GE(TIFFWriteScanline(tif, r.data(), y, 0), 0);
        }
    }
    // A second, different directory follows the first. The test still expects the first page's 13
    // x 5 picture.
    if (secondPage) {
        TIFFWriteDirectory(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        std::vector<uint8_t> r(60, 9);
        for (int y = 0; y < 3; ++y)
            TIFFWriteScanline(tif, r.data(), y, 0);
    }
    TIFFClose(tif);
}

TEST_F(RastraTest, ReadsTiffLayouts) {
    struct Case {
        const char* name;
        uint16_t photometric;
        int bits, samples;
        bool alpha, tiled, secondPage;
        int depth, maskDepth;
    } cases[] = {
        {"grey 16", PHOTOMETRIC_MINISBLACK, 16, 1, false, false, false, 8, 0},
        {"white-is-zero 8", PHOTOMETRIC_MINISWHITE, 8, 1, false, false, false, 8, 0},
        {"grey+alpha 8", PHOTOMETRIC_MINISBLACK, 8, 2, true, false, false, 24, 8},
        {"rgb 16", PHOTOMETRIC_RGB, 16, 3, false, false, false, 24, 0},
        {"rgba 16", PHOTOMETRIC_RGB, 16, 4, true, false, false, 24, 8},
        {"palette 4", PHOTOMETRIC_PALETTE, 4, 1, false, false, false, 8, 0},
        {"palette 8, two pages", PHOTOMETRIC_PALETTE, 8, 1, false, false, true, 8, 0},
        {"tiled rgb 8", PHOTOMETRIC_RGB, 8, 3, false, true, false, 24, 0},
        {"tiled grey 8", PHOTOMETRIC_MINISBLACK, 8, 1, false, true, false, 8, 0},
    };
    const int w = 13, h = 5;
    for (const Case& c : cases) {
        const std::string path = Path("variant.tif");
        // The same file name is used for every case, so each case overwrites the last.
        WriteTiffFile(path, w, h, c.photometric, c.bits, c.samples, c.alpha, c.tiled, c.secondPage);
        const Loaded l = Load(path);
        ASSERT_EQ(l.code, 0) << c.name;
        EXPECT_EQ(l.width, w) << c.name;
        EXPECT_EQ(l.height, h) << c.name;
        EXPECT_EQ(l.depth, c.depth) << c.name;
        EXPECT_EQ(l.maskDepth, c.maskDepth) << c.name;
        ExpectPixels(
            l,
            [&](int x, int y) -> Pixel {
                const auto level = [&](int ch) { return To8(Sample(x, y, ch, c.bits), c.bits); };
                if (c.photometric == PHOTOMETRIC_PALETTE) return PaletteColour(int(Sample(x, y, 0, c.bits)));
                const int a = c.alpha ? level(c.samples - 1) : 255;
                // White-is-zero samples are expected inverted: a sample of 37 reads back as 218.
                if (c.photometric == PHOTOMETRIC_MINISWHITE)
                    return {255 - level(0), 255 - level(0), 255 - level(0), a};
                if (c.samples <= 2) return {level(0), level(0), level(0), a};
                return {level(0), level(1), level(2), a};
            },
            0, c.name);
    }
}

TEST_F(RastraTest, ReadsCmykJpeg) {
    // Written the way the usual CMYK writers do it: inverted inks under an Adobe marker.
    const std::string path = Path("cmyk.jpg");
    const int w = 16, h = 8;
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, f);
        cinfo.image_width = w;
        cinfo.image_height = h;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 100, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<uint8_t> row(w * 4);
        for (int x = 0; x < w; ++x) {
            // Stored values are C, M, Y, K. On the left, cyan 255 and black 255 mean no ink there
            // and magenta and yellow 0 mean full ink, which gives red. On the right, yellow 255
            // leaves cyan and magenta, which gives blue.
            const uint8_t inks[4] = {uint8_t(x < 8 ? 255 : 0), 0, uint8_t(x < 8 ? 0 : 255), 255};
            std::memcpy(&row[x * 4], inks, 4);
        }
        for (int y = 0; y < h; ++y) {
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&cinfo, &p, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
    }
    const Loaded l = Load(path);
    ASSERT_EQ(l.code, 0);
    EXPECT_EQ(l.depth, 24);
    ExpectPixels(
        l,
        [](int x, int) {
            return x < 8 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
        },
        12, "cmyk");
}

// A BMP built by hand: 40-byte header, or a 108-byte header with bit-field masks and an alpha mask.
std::vector<uint8_t> MakeBmp(int w, int h, int bits, int colours, bool topDown, bool alphaMasks) {
    const int headerSize = alphaMasks ? 108 : 40;
    const int stride = (w * bits + 31) / 32 * 4;
    const int offBits = 14 + headerSize + colours * 4;
    std::vector<uint8_t> f(offBits + stride * h);
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, uint32_t(offBits));
    put32(14, uint32_t(headerSize));
    put32(18, uint32_t(w));
    // A top-down file has a negative height, stored as its 32-bit two's complement.
    put32(22, uint32_t(topDown ? -h : h));
    f[26] = 1, f[28] = uint8_t(bits);
    put32(30, alphaMasks ? 3 : 0);
    put32(46, uint32_t(colours));
    if (alphaMasks) {
        put32(54, 0x00FF0000), put32(58, 0x0000FF00), put32(62, 0x000000FF), put32(66, 0xFF000000);
    }
    for (int i = 0; i < colours; ++i) {
        const Pixel p = PaletteColour(i);
        f[14 + headerSize + i * 4] = uint8_t(p.b), f[15 + headerSize + i * 4] = uint8_t(p.g);
        f[16 + headerSize + i * 4] = uint8_t(p.r);
    }
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        // Palette indices stay below the palette's size; colours are blue, green, red (, alpha).
        const std::vector<uint8_t> row =
            PackRow(w, bits <= 8 ? 1 : bits / 8, bits <= 8 ? bits : 8, false, [&](int x, int c) {
                // Index samples are reduced modulo the palette size, so an 8-bit file with 200
                // colours never refers past entry 199.
                if (bits <= 8) return Sample(x, y, 0, bits) % colours;
                // File byte 0 takes channel 2 and byte 2 takes channel 0, so the expected red is
                // always Sample channel 0; byte 3 is alpha.
                return Sample(x, y, c < 3 ? 2 - c : 3, 8);
            });
        std::memcpy(&f[offBits + fileRow * stride], row.data(), row.size());
    }
    return f;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A 32-bit file without masks yields no mask. With the alpha mask it yields an 8-bit mask. At
// width 19, a 1-bit row needs 3 bytes but is stored in 4.
TEST_F(RastraTest, ReadsBmpDepths) {
    struct Case {
        const char* name;
        int bits, colours;
        bool topDown, alphaMasks;
        int depth, maskDepth;
    } cases[] = {
        {"1-bit", 1, 2, false, false, 8, 0},
        {"4-bit", 4, 16, false, false, 8, 0},
        {"8-bit, short palette", 8, 200, false, false, 8, 0},
        {"24-bit top-down", 24, 0, true, false, 24, 0},
        {"32-bit", 32, 0, false, false, 24, 0},
        {"32-bit with alpha mask", 32, 0, true, true, 24, 8},
    };
    const int w = 19, h = 5;
    for (const Case& c : cases) {
        const std::string path = Path("variant.bmp");
        WriteBytes(path, MakeBmp(w, h, c.bits, c.colours, c.topDown, c.alphaMasks));
        const Loaded l = Load(path);
        ASSERT_EQ(l.code, 0) << c.name;
        EXPECT_EQ(l.depth, c.depth) << c.name;
        EXPECT_EQ(l.maskDepth, c.maskDepth) << c.name;
        ExpectPixels(
            l,
            [&](int x, int y) -> Pixel {
                if (c.bits <= 8) return PaletteColour(int(Sample(x, y, 0, c.bits) % c.colours));
                const int a = c.alphaMasks ? int(Sample(x, y, 3, 8)) : 255;
                return {int(Sample(x, y, 0, 8)), int(Sample(x, y, 1, 8)), int(Sample(x, y, 2, 8)), a};
            },
            0, c.name);
    }
}

TEST_F(RastraTest, TellsTheFormatFromTheFirstBytes) {
    auto picture = MakeColour(4, 3);
    // Each Save is followed by renaming to .dat, so the code returned must come from the content
    // alone. Text, an empty file, a missing file and a null path must all give 0.
    const struct {
        const char* name;
        int type;
    } files[] = {{"t.bmp", 1}, {"t.png", 2}, {"t.jpg", 3}, {"t.tif", 4}};
    for (auto [name, type] : files) {
        ASSERT_EQ(Save(Path(name), *picture, nullptr), 0);
        EXPECT_EQ(Rastra().type(Path(name).c_str()), type) << name;
        // The content decides, not the name.
        fs::rename(Path(name), Path("renamed.dat"));
        EXPECT_EQ(Rastra().type(Path("renamed.dat").c_str()), type) << name;
    }
    WriteBytes(Path("text.png"), {'h', 'e', 'l', 'l', 'o'});
    WriteBytes(Path("empty.png"), {});
    EXPECT_EQ(Rastra().type(Path("text.png").c_str()), 0);
    EXPECT_EQ(Rastra().type(Path("empty.png").c_str()), 0);
    EXPECT_EQ(Rastra().type(Path("missing.png").c_str()), 0);
    EXPECT_EQ(Rastra().type(nullptr), 0);
}

TEST_F(RastraTest, JpegQualityIsClampedAndDefaultsTo90) {
    auto picture = MakeColour(32, 32);
    // Compares whole files, which relies on the JPEG writer giving the same bytes for the same
    // quality every time.
    const auto size = [&](int quality) {
        const std::string path = Path("q" + std::to_string(quality) + ".jpg");
        EXPECT_EQ(Save(path, *picture, nullptr, quality), 0);
        return ReadBytes(path);
    };
    EXPECT_EQ(size(0), size(90));
    EXPECT_EQ(size(-5), size(1));
    EXPECT_EQ(size(500), size(100));
    EXPECT_LT(size(1).size(), size(100).size());
}

TEST_F(RastraTest, APngIsTheSameFileOnEveryThreadCount) {
    // Large enough for several pieces.
    const auto picture = MakeColour(600, 1400);
    // The thread count is set in the environment only around each Save and removed afterwards, so
    // it does not leak into other tests.
    const auto write = [&](const char* threads) {
        setenv("SHEENOVA_THREADS", threads, 1);
        const std::string path = Path(std::string("t") + threads + ".png");
        EXPECT_EQ(Save(path, *picture, nullptr), 0);
        unsetenv("SHEENOVA_THREADS");
        return ReadBytes(path);
    };
    const std::vector<uint8_t> one = write("1");
    EXPECT_TRUE(write("2") == one);
    EXPECT_TRUE(write("3") == one);
}

TEST_F(RastraTest, ReadsALargePngAlikeOnEveryThreadCount) {
    // Large enough for the reader to store rows on a second thread when it may use more than one; cut,
    // the read fails half way through its rows.
    const int w = 1500, h = 1400;
    // The cut file keeps two thirds of the whole file's bytes. Only its reads may fail, and for
    // every thread count they must fail with the same code and leave the same bytes in both
    // stores.
    const std::string whole = Path("large.png"), cut = Path("cut.png");
    ASSERT_EQ(Save(whole, *MakeColour(w, h), MakeMask(w, h).get()), 0);
    std::vector<uint8_t> bytes = ReadBytes(whole);
    bytes.resize(bytes.size() * 2 / 3);
    WriteBytes(cut, bytes);
    for (const std::string& path : {whole, cut}) {
        std::vector<Loaded> reads;
        for (const char* threads : {"1", "2", "7"}) {
            setenv("SHEENOVA_THREADS", threads, 1);
            reads.push_back(Load(path));
            unsetenv("SHEENOVA_THREADS");
        }
        EXPECT_EQ(reads[0].code != 0, path == cut);
        for (size_t i = 1; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].code, reads[0].code) << path << ", read " << i;
            EXPECT_TRUE(reads[i].picture->Bytes() == reads[0].picture->Bytes()) << path << ", read " << i;
            EXPECT_TRUE(reads[i].mask->Bytes() == reads[0].mask->Bytes()) << path << ", read " << i;
        }
    }
}

TEST_F(RastraTest, BadFilesFailQuietly) {
    auto picture = MakeColour(40, 30);
    for (const char* name : {"good.png", "good.jpg", "good.tif", "good.bmp"})
        ASSERT_EQ(Save(Path(name), *picture, nullptr), 0);
    const std::vector<uint8_t> png = ReadBytes(Path("good.png")), jpg = ReadBytes(Path("good.jpg")),
                               tif = ReadBytes(Path("good.tif")), bmp = ReadBytes(Path("good.bmp"));
    const auto half = [](std::vector<uint8_t> b) {
        b.resize(b.size() / 2);
        return b;
    };
    const auto patch = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    const auto find = [](const std::vector<uint8_t>& b, std::vector<uint8_t> what) {
        return size_t(std::search(b.begin(), b.end(), what.begin(), what.end()) - b.begin());
    };
    // A baseline SOF marker is followed by a two-byte length and one precision byte, so +5 is the
    // height's high byte and +7 the width.
    const size_t sof = find(jpg, {0xFF, 0xC0}) + 5;  // height, then width, big-endian
    // The chunk data begins right after the four type bytes; +6 skips the two-byte zlib header and
    // lands in the compressed stream.
    const size_t idat = find(png, {'I', 'D', 'A', 'T'}) + 6;
    // A PNG claiming 50000 x 50000 (within the side limit, beyond the pixel limit): a valid header and
    // the start of its data, so that only the size check can refuse it.
    const std::string lying = Path("lying.png");
    {
        FILE* f = std::fopen(lying.c_str(), "wb");
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_init_io(p, f);
        png_set_IHDR(p, info, 50000, 50000, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0);
        png_set_compression_level(p, 0);  // stored: the row reaches the file at once
        png_write_info(p, info);
        std::vector<uint8_t> row(50000 * 3);
        png_write_row(p, row.data());
        png_destroy_write_struct(&p, &info);
        std::fclose(f);
    }
    std::vector<uint8_t> bmpHuge = patch(bmp, 18, {0x00, 0xCA, 0x9A, 0x3B});  // width 1000000000
    std::vector<uint8_t> bmpTall = patch(bmp, 22, {0x00, 0x10, 0x00, 0x00});  // 4096 rows, 30 present

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png truncated", half(png)},
        {"png corrupt data", patch(png, idat, {0xDE, 0xAD, 0xBE, 0xEF})},
        {"jpeg truncated", half(jpg)},
        {"jpeg zero width", patch(jpg, sof + 2, {0, 0})},
        {"jpeg absurd size", patch(jpg, sof, {0xEA, 0x60, 0xEA, 0x60})},  // 60000 x 60000
        {"jpeg garbage after header", patch(jpg, jpg.size() / 3, std::vector<uint8_t>(64, 0xFF))},
        {"tiff truncated", half(tif)},
        {"tiff header only", std::vector<uint8_t>(tif.begin(), tif.begin() + 8)},
        {"tiff directory beyond the end", patch(tif, 4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"bmp truncated", half(bmp)},
        {"bmp header only", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30)},
        {"bmp absurd width", bmpHuge},
        {"bmp more rows than data", bmpTall},
        {"bmp 7 bits a pixel", patch(bmp, 28, {7})},
        {"bmp pixels before the header ends", patch(bmp, 10, {20, 0, 0, 0})},
        {"bmp compressed", patch(bmp, 30, {1})},
        {"png 50000 x 50000", ReadBytes(lying)},
    };
    for (const Case& c : cases) {
        // Every case is written under the same neutral name, so only the content can select a
        // reader.
        const std::string path = Path("bad.img");
        WriteBytes(path, c.bytes);
        // Any message printed by the library or the codecs it uses fails the case, not just a
        // wrong code.
        testing::internal::CaptureStderr();
        const Loaded l = Load(path);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(l.code, 0) << c.name;
        EXPECT_EQ(printed, "") << c.name;
    }
    // Nothing to read: a missing file, a missing record.
    EXPECT_NE(Load(Path("missing.png")).code, 0);
    EXPECT_NE(Rastra().info(Path("good.png").c_str(), nullptr), 0);
    EXPECT_NE(Rastra().read(nullptr, nullptr), 0);
}

TEST_F(RastraTest, ReadRefusesDescriptorsThatDoNotFit) {
    auto source = MakeColour(9, 4);
    const std::string path = Path("fit.png");
    ASSERT_EQ(Save(path, *source, nullptr), 0);
    struct Case {
        const char* name;
        int width, height, depth;
        std::function<void(RastraImageDesc&)> spoil;
    } cases[] = {
        {"narrower", 8, 4, 24, nullptr},
        {"shorter", 9, 3, 24, nullptr},
        {"8-bit", 9, 4, 8, nullptr},
        {"wrong stride", 9, 4, 24, [](RastraImageDesc& d) { d.stride -= 4; }},
        {"store too small", 9, 4, 24, [](RastraImageDesc& d) { d.store->size -= 1; }},
        {"rows past the store", 9, 4, 24, [](RastraImageDesc& d) { d.store->dataOffset += 4; }},
        {"no store", 9, 4, 24, [](RastraImageDesc& d) { d.store = nullptr; }},
    };
    for (const Case& c : cases) {
        Bitmap picture(c.width, c.height, c.depth);
        RastraRecord record{};
        record.picture = picture.Desc();
        if (c.spoil) c.spoil(*record.picture);
        // The 9 x 4, 24-bit file must be refused whenever the supplied picture differs from it in
        // any way, without writing past the store.
        EXPECT_NE(Rastra().read(path.c_str(), &record), 0) << c.name;
        EXPECT_TRUE(picture.GuardIntact()) << c.name;
    }
    // A mask that does not fit fails the read too.
    Bitmap picture(9, 4, 24), mask(9, 3, 8);
    RastraRecord record{};
    record.picture = picture.Desc();
    record.mask = mask.Desc();
    EXPECT_NE(Rastra().read(path.c_str(), &record), 0);
    EXPECT_TRUE(mask.GuardIntact());
}

// A refused write must leave no file at the path. That includes failures found before opening
// (extension, folder) and after (a 32-bit picture, a mask of another size).
TEST_F(RastraTest, WriteRefusesWhatItCannotWrite) {
    auto picture = MakeColour(5, 4);
    auto grid = std::make_unique<Bitmap>(5, 4, 32);
    auto smallMask = std::make_unique<Bitmap>(5, 3, 8);
    struct Case {
        const char* name;
        std::string path;
        Bitmap* picture;
        Bitmap* mask;
    } cases[] = {
        {"unknown extension", Path("out.gif"), picture.get(), nullptr},
        {"no extension", Path("out"), picture.get(), nullptr},
        {"dot in the folder only", Path("x.png") + "/out", picture.get(), nullptr},
        {"folder missing", Path("none/out.png"), picture.get(), nullptr},
        {"32-bit picture", Path("grid.png"), grid.get(), nullptr},
        {"mask of another size", Path("masked.png"), picture.get(), smallMask.get()},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Save(c.path, *c.picture, c.mask), 0) << c.name;
        EXPECT_FALSE(fs::exists(c.path)) << c.name;
    }
    RastraRecord empty{};
    // A zeroed record has no picture, and a null record must be refused as well.
    EXPECT_NE(Rastra().write(Path("out.png").c_str(), &empty), 0);
    EXPECT_NE(Rastra().write(Path("out.png").c_str(), nullptr), 0);
}

}  // namespace
