/*
 * Tests the loader three ways: against test-built libraries chosen by folder, against the real
 * library in the binary folder, and on PNG files written with libpng. They cover diagnostics, the
 * refusal limits, what reaches the library's record, round trips and masks made from palette
 * transparency. Each test routes UI output to a scripted recorder, so diagnostics can be checked
 * as shown messages.
 */
#include "engine/rastra_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <png.h>
#include "testdata/temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui_services.h"

namespace {

namespace fs = std::filesystem;

std::string BinDir() {
    return SHEENOVA_BIN_DIR;
}
// The stand-in libraries of the tests: "fake" reports what FakeRastra_Set asked for, "fake_broken"
// lacks an entry point.
std::string FakeDir(const char* variant) {
    return BinDir() + "/../tests/" + variant;
}

// The stand-in, opened by the test too so that the loader's dlopen finds the same instance.
class Fake {
  public:
    // The test's own handle also keeps the library loaded after each loader's dlclose, so the
    // counters and the last record survive between calls.
    Fake() : handle_(dlopen((FakeDir("fake") + "/Rastra.dl").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Fake() {
        if (handle_) dlclose(handle_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    void Set(int width, int height, int depth, int maskDepth) {
        // Each helper resolves its symbol again through dlsym on every call.
        reinterpret_cast<void (*)(int, int, int, int)>(dlsym(handle_, "FakeRastra_Set"))(width, height, depth,
                                                                                         maskDepth);
    }
    int ReadCalls() { return reinterpret_cast<int (*)()>(dlsym(handle_, "FakeRastra_ReadCalls"))(); }
    const RastraRecord& LastRecord() {
        return *reinterpret_cast<const RastraRecord* (*)()>(dlsym(handle_, "FakeRastra_LastRecord"))();
    }

  private:
    void* handle_;
};

class RastraLoaderTest : public testing::Test {
  protected:
    // Diagnostics are switched on so that every Diagnostic call shows up in ui_.shown.
    void SetUp() override { platform::SetDiagnosticsOn(true); }

    platform::ScriptedUi ui_;
    // While this object lives, platform UI calls go to ui_.
    platform::ScopedUi scope_{&ui_};
    TempFolder folder_;
    // Declared after folder_, so it is initialized from the already created temporary folder.
    const std::string dir_ = folder_.Path();
};

TEST_F(RastraLoaderTest, ReportsAMissingLibraryOrEntryPoint) {
    IMAGE picture;
    // The fresh temporary folder holds no Rastra.dl, so the open fails and Load returns 0 at its
    // null info_ check.
    EXPECT_EQ(LoadPictureFile(dir_, dir_ + "/a.png", picture, nullptr, 0, true), 0);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, "Error: " + dir_ + "/Rastra.dl is not found.");
    // Diagnostics appear under the caption "Debug".
    EXPECT_EQ(ui_.shown[0].caption, "Debug");

    // Without Rastra_Write: the loader is still built, saving fails without a call, reading works.
    picture.Create(2, 2, 24);
    // Save stops at its write_ check. The second message comes from the constructor's entry-point
    // check.
    EXPECT_EQ(SavePictureFile(FakeDir("fake_broken"), dir_ + "/a.png", picture, nullptr, 0, 70), 0);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].text, "Error: Rastra.dll malfunction.");
    // A result of 1 means the library reported no mask depth for the file.
    EXPECT_EQ(LoadPictureFile(FakeDir("fake_broken"), dir_ + "/a.png", picture, nullptr, 0, false), 1);
}

TEST_F(RastraLoaderTest, RefusesSizesAndDepthsBeforeAllocating) {
    Fake fake;
    ASSERT_TRUE(fake.Loaded()) << dlerror();
    // Each side's limit is read and one beyond it is refused. Depths 0 and 129 are refused while 1
    // and 128 are read, zero or negative sides are refused, and a nonzero mask depth gives 2.
    struct Case {
        int width, height, depth, maskDepth;
        int result;
    } cases[] = {
        {100000, 1, 8, 0, 1}, {1, 100000, 24, 0, 1}, {100001, 1, 8, 0, 0}, {1, 100001, 8, 0, 0},
        {4, 4, 0, 0, 0},      {4, 4, 129, 0, 0},     {4, 4, 128, 0, 1},    {4, 4, 1, 0, 1},
        {0, 4, 24, 0, 0},     {4, -2, 24, 0, 0},     {4, 4, 24, 8, 2},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth);
        fake.Set(c.width, c.height, c.depth, c.maskDepth);
        IMAGE picture, mask;
        // Created at 3 x 3 beforehand, so an unchanged width proves the picture was never
        // re-created.
        picture.Create(3, 3, 24);
        // Option 7 must reach the record; with convert off, the result reflects only the mask
        // depth reported by info.
        EXPECT_EQ(LoadPictureFile(FakeDir("fake"), "any", picture, &mask, 7, false), c.result) << what;
        if (c.result == 0) {
            // Refused before the picture was re-created and before Read was called.
            EXPECT_EQ(picture.Width(), 3) << what;
            EXPECT_EQ(fake.ReadCalls(), 0) << what;
            // The mask image is never created on a refusal.
            EXPECT_FALSE(mask.HasContent()) << what;
        } else {
            EXPECT_EQ(picture.Width(), c.width) << what;
            EXPECT_EQ(picture.Depth(), c.depth) << what;
            // The mask is created at 8 bits even when the file reports none.
            EXPECT_EQ(mask.Depth(), 8) << what;
            ASSERT_EQ(fake.ReadCalls(), 1) << what;
            // Read sees descriptors filled from the created images, and the option.
            const RastraRecord& r = fake.LastRecord();
            EXPECT_EQ(r.picture->store, static_cast<RastraStore*>(picture.Store()));
            EXPECT_EQ(r.picture->stride, picture.Stride());
            EXPECT_EQ(r.mask->width, c.width);
            EXPECT_EQ(r.option, 7);
        }
    }
    // Refusals raise no diagnostic.
    EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(RastraLoaderTest, SaveHandsOverPictureMaskAndQuality) {
    Fake fake;
    ASSERT_TRUE(fake.Loaded()) << dlerror();
    IMAGE picture, mask;
    picture.Create(5, 3, 24);
    mask.Create(5, 3, 8);
    EXPECT_EQ(SavePictureFile(FakeDir("fake"), "out.jpg", picture, &mask, 3, 70), 1);
    const RastraRecord& r = fake.LastRecord();
    EXPECT_EQ(r.picture->width, 5);
    EXPECT_EQ(r.picture->depth, 24);
    EXPECT_EQ(r.mask->depth, 8);
    // Save always clears the palette and transparency flags and sets the write flag.
    EXPECT_EQ(r.paletteValid, 0);
    EXPECT_EQ(r.writeFlag, 1);
    EXPECT_EQ(r.transparencyValid, 0);
    EXPECT_EQ(r.quality, 70);
    EXPECT_EQ(r.option, 3);
}

TEST_F(RastraLoaderTest, RoundTripsAPictureWithItsMask) {
    IMAGE picture, mask;
    picture.Create(7, 5, 24);
    mask.Create(7, 5, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            uint8_t* p = picture.Pixel(y, x);
            // Each channel and the mask get a different pattern, so swapped channels or rows show
            // up in the comparison.
            p[0] = uint8_t(x * 30), p[1] = uint8_t(y * 40), p[2] = uint8_t(x + y);
            *mask.Pixel(y, x) = uint8_t(x * y * 6);
        }
    const std::string path = dir_ + "/round.png";
    // Uses the library in the binary folder, with quality 0.
    ASSERT_EQ(SavePictureFile(BinDir(), path, picture, &mask, 0, 0), 1);
    IMAGE readPicture, readMask;
    // Returns 2 because the written file carries the mask.
    ASSERT_EQ(LoadPictureFile(BinDir(), path, readPicture, &readMask, 0, true), 2);
    ASSERT_EQ(readPicture.Depth(), 24);
    for (int y = 0; y < 5; ++y) {
        // Both sides are bottom-up, so row y is the same row in both.
        EXPECT_EQ(std::memcmp(readPicture.Pixel(y, 0), picture.Pixel(y, 0), 7 * 3), 0) << y;
        EXPECT_EQ(std::memcmp(readMask.Pixel(y, 0), mask.Pixel(y, 0), 7), 0) << y;
    }
    // Failures come back as 0.
    EXPECT_EQ(LoadPictureFile(BinDir(), dir_ + "/missing.png", readPicture, nullptr, 0, true), 0);
    // Writing to a .gif path is expected to fail.
    EXPECT_EQ(SavePictureFile(BinDir(), dir_ + "/round.gif", picture, nullptr, 0, 0), 0);
    EXPECT_TRUE(ui_.shown.empty());
}

// A 4 x 2 palette PNG whose first two entries are partly transparent.
void WritePalettePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // 8-bit palette; the zeros choose no interlace, default compression and default filtering.
    png_set_IHDR(png, info, 4, 2, 8, PNG_COLOR_TYPE_PALETTE, 0, 0, 0);
    const png_color colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const png_byte alphas[2] = {0, 128};
    png_set_PLTE(png, info, colours, 3);
    // Only two alpha entries are written; the third palette entry has none, which PNG reads as
    // fully opaque.
    png_set_tRNS(png, info, alphas, 2, nullptr);
    png_write_info(png, info);
    png_byte rows[2][4] = {{0, 1, 2, 0}, {2, 2, 1, 1}};  // top row first
    for (auto& row : rows)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST_F(RastraLoaderTest, PaletteTransparencyBecomesAMask) {
    const std::string path = dir_ + "/palette.png";
    WritePalettePng(path);
    const uint8_t top[4] = {0, 1, 2, 0}, bottom[4] = {2, 2, 1, 1};
    // The file's red, green and blue entries come back in blue, green, red order in the IMAGE.
    const uint8_t bgr[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    // The third value is 255 because the file gives no alpha for index 2.
    const uint8_t alpha[3] = {0, 128, 255};

    IMAGE picture, mask;
    ASSERT_EQ(LoadPictureFile(BinDir(), path, picture, &mask, 0, true), 2);
    ASSERT_EQ(picture.Depth(), 24);
    for (int x = 0; x < 4; ++x) {
        // Row 1 of the bottom-up IMAGE is the file's top row.
        EXPECT_EQ(std::memcmp(picture.Pixel(1, x), bgr[top[x]], 3), 0) << x;
        EXPECT_EQ(std::memcmp(picture.Pixel(0, x), bgr[bottom[x]], 3), 0) << x;
        EXPECT_EQ(*mask.Pixel(1, x), alpha[top[x]]) << x;
        EXPECT_EQ(*mask.Pixel(0, x), alpha[bottom[x]]) << x;
    }

    // Without convert: the indices and the file's palette, and no mask.
    IMAGE indexed;
    // Returns 1: a table mask is built only when converting, and the file stores no separate mask.
    ASSERT_EQ(LoadPictureFile(BinDir(), path, indexed, &mask, 0, false), 1);
    ASSERT_EQ(indexed.Depth(), 8);
    EXPECT_EQ(std::memcmp(indexed.Pixel(1, 0), top, 4), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(indexed.Palette() + i * 4, bgr[i], 3), 0) << i;

    // Without a mask image there is nothing to make the mask in.
    IMAGE alone;
    // Returns 1, and the picture is still converted to 24 bits.
    EXPECT_EQ(LoadPictureFile(BinDir(), path, alone, nullptr, 0, true), 1);
    EXPECT_EQ(alone.Depth(), 24);
}

}  // namespace
