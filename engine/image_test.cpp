/*
 * Exercises IMAGE, a bitmap with a 40-byte info header, an optional palette and rows padded to
 * four bytes, along with its Vmemory store. The tests create images and check their byte layout
 * and grey palettes, convert each supported depth to 24 bits, and fill and copy images. They also
 * cover a store backed by a temporary file, progress posted as rows are touched, the neighbourhood
 * block buffer with its boundary modes, and loading registered bitmap resources.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image.h"
#include "platform/ui_services.h"

namespace {

// Rows pad to a multiple of 4 bytes, for example 33 one-bit pixels need 5 bytes and take 8. Depths
// up to 8 carry 2^depth palette entries, and deeper images carry none.
TEST(Image, LayoutOfCreatedImages) {
    struct Case {
        int width, depth, stride, paletteEntries;
    } cases[] = {{3, 24, 12, 0}, {33, 1, 8, 2}, {5, 4, 4, 16}, {5, 8, 8, 256}, {3, 16, 8, 0}, {3, 32, 12, 0}};
    for (const Case& c : cases) {
        IMAGE image;
        image.Create(c.width, 2, c.depth);
        EXPECT_EQ(image.Stride(), c.stride) << c.width << "x" << c.depth;
        EXPECT_EQ(image.PaletteEntries(), c.paletteEntries);
        // For 33 x 1 the image holds 40 + 8 + 16 = 64 bytes, because every case is two rows high.
        EXPECT_EQ(image.TotalBytes(), 40 + 4 * c.paletteEntries + 2 * c.stride);
        const BitmapInfoHeader* h = image.Header();
        EXPECT_EQ(h->size, 40u);
        EXPECT_EQ(h->bitCount, c.depth);
        EXPECT_EQ(h->xPelsPerMeter, 3937);
        // Row y starts at 40 + palette + stride * y in the store.
        EXPECT_EQ(image.Pixel(1, 0) - image.Lock(), 40 + 4 * c.paletteEntries + c.stride);
    }
}

TEST(Image, GreyPaletteAndEmptyImages) {
    IMAGE mono;
    mono.Create(1, 1, 1);
    // Entry 1 starts at byte 4 because each palette entry takes 4 bytes.
    EXPECT_EQ(mono.Palette()[4], 128);  // entry 1 of 2: 1 * 256 / 2
    IMAGE grey;
    grey.Create(1, 1, 8);
    EXPECT_EQ(grey.Palette()[255 * 4 + 2], 255);
    // The fourth byte of each palette entry stays 0.
    EXPECT_EQ(grey.Palette()[255 * 4 + 3], 0);

    IMAGE empty;
    // A zero width yields no content, even with a height of 7.
    empty.Create(0, 7, 24);
    EXPECT_FALSE(empty.HasContent());
}

TEST(Image, ConvertTo24) {
    IMAGE mono;  // 1 bit, most significant bit first
    mono.Create(9, 1, 1);
    // The first byte sets only pixel 1, and the second byte's top bit sets pixel 8, so pixels 1
    // and 8 become grey 128 and pixel 0 stays black.
    mono.Pixel(0, 0)[0] = 0b01000000;
    mono.Pixel(0, 0)[1] = 0b10000000;
    mono.ConvertTo24();
    EXPECT_EQ(mono.Depth(), 24);
    EXPECT_EQ(mono.Pixel(0, 1)[0], 128);
    EXPECT_EQ(mono.Pixel(0, 0)[0], 0);
    EXPECT_EQ(mono.Pixel(0, 8)[2], 128);

    IMAGE nibble;
    nibble.Create(2, 1, 4);
    // The high nibble holds the first pixel.
    nibble.Pixel(0, 0)[0] = 0x3F;  // pixel 0 = 3, pixel 1 = 15
    nibble.ConvertTo24();
    EXPECT_EQ(nibble.Pixel(0, 0)[1], 48);   // 3 * 256 / 16
    EXPECT_EQ(nibble.Pixel(0, 1)[1], 240);  // 15 * 256 / 16

    IMAGE hi;  // 5-5-5: blue 31, green 16, red 1
    hi.Create(1, 1, 16);
    const uint16_t v = 31 | (16 << 5) | (1 << 10);
    hi.Pixel(0, 0)[0] = uint8_t(v & 0xFF);
    hi.Pixel(0, 0)[1] = uint8_t(v >> 8);
    hi.ConvertTo24();
    EXPECT_EQ(hi.Pixel(0, 0)[0], 255);
    // Channels scale by 255 / 31 and truncate, so red 1 gives 8.
    EXPECT_EQ(hi.Pixel(0, 0)[1], 131);  // 16 * 255 / 31
    EXPECT_EQ(hi.Pixel(0, 0)[2], 8);

    IMAGE wide;
    wide.Create(2, 1, 32);
    // Converting from 32 bits drops the fourth byte of each pixel: {1,2,3,4} becomes {1,2,3}.
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(wide.Pixel(0, 0), px, 8);
    wide.ConvertTo24();
    EXPECT_EQ(std::vector<uint8_t>(wide.Pixel(0, 0), wide.Pixel(0, 0) + 6),
              (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST(Image, FillAndCopy) {
    IMAGE a;
    a.Create(3, 2, 24);
    // Fill24 takes red, green, blue and stores them in the order blue, green, red.
    a.Fill24(10, 20, 30);
    EXPECT_EQ(a.Pixel(1, 2)[0], 30);
    EXPECT_EQ(a.Pixel(1, 2)[2], 10);
    IMAGE b;
    b.Create(1, 1, 8);
    // CopyFrom replaces b's size and depth with a's.
    b.CopyFrom(a);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Depth(), 24);
    EXPECT_EQ(b.Pixel(0, 1)[1], 20);

    IMAGE grid;
    grid.Create(2, 2, 32);
    // Read back as int32_t, 0xFFFFFFFE is -2.
    grid.Fill(0xFFFFFFFEu);
    EXPECT_EQ(*grid.PixelAs<int32_t>(1, 1), -2);
}

TEST(Image, TempFileStoreIsRemovedWithTheImage) {
    std::string path;
    {
        // The backing file must exist while the image lives and must be gone once the scope closes
        // and the image is destroyed.
        IMAGE image(kVmemTempFile);
        image.Create(100, 100, 24);
        path = image.Store()->BackingFileName();
        ASSERT_NE(path.find("/FPI"), std::string::npos);
        image.Pixel(99, 99)[2] = 7;
        EXPECT_EQ(image.Pixel(99, 99)[2], 7);
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
    }
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

// Resize(20, true) keeps the earlier elements, and a request for 0 still leaves at least one byte
// of capacity.
TEST(Vmemory, ResizeKeepsContentAndNeverAllocatesNothing) {
    Vmemory v(kVmemPlain, 4);
    v.Resize(0, false);
    EXPECT_GE(v.Capacity(), 1u);
    v.Resize(10, false);
    v.As<int32_t>()[9] = 1234;
    v.Resize(20, true);
    EXPECT_EQ(v.As<int32_t>()[9], 1234);
    v.Resize(5, false);
    EXPECT_EQ(v.As<int32_t>()[4], 0);
}

// The posted values follow (y + 1) * 100 / 40, truncated: row 0 gives 2, and row 4 gives 12, the
// next 10 % step.
TEST(Image, ProgressOverRows) {
    IMAGE image;
    image.Create(1, 40, 8);
    std::vector<int> values;
    image.SetProgressCallback([&](int v) { values.push_back(v); });
    for (int y = 0; y < 40; ++y)
        image.Pixel(y, 0);
    image.Release();
    // First row, every 10 %, the last row, then 0 on release.
    EXPECT_EQ(values, (std::vector<int>{2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 100, 0}));
}

// Mask rows 0..2 of a 4-wide image: row r holds r * 10 + x.
struct BlockCase {
    // One of kBoundClamp, kBoundMirror or kBoundWrap.
    int mode;
    std::array<int, 8> row0;  // buffer row 0 (centre 0), pixels -2 .. 5
    int rowAbove, rowBelow;   // first pixel of buffer rows -1 and -2 for centre 0
};

// Clamp repeats the edge pixel, mirror reflects about the edge pixel, and wrap takes the row or
// column modulo the size. Above row 0, mirror therefore reads rows 1 and 2, while wrap reads rows
// 2 and 1.
TEST(Image, NeighbourhoodBufferBoundaries) {
    const BlockCase cases[] = {
        {kBoundClamp, {0, 0, 0, 1, 2, 3, 3, 3}, 0, 0},
        {kBoundMirror, {1, 0, 0, 1, 2, 3, 3, 2}, 10, 20},
        {kBoundWrap, {2, 3, 0, 1, 2, 3, 0, 1}, 20, 10},
    };
    for (const BlockCase& c : cases) {
        IMAGE image;
        image.Create(4, 3, 8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                *image.Pixel(y, x) = uint8_t(y * 10 + x);
        // OpenBlock returns the buffer's centre-row pixel 0, and BlockRowLength gives the stride
        // between buffer rows. Block(y) fills the buffer around image row y.
        uint8_t* origin = image.OpenBlock(2, c.mode);
        const int span = image.BlockRowLength();
        image.Block(0);
        for (int t = -2; t <= 5; ++t)
            EXPECT_EQ(origin[t], c.row0[t + 2]) << "mode " << c.mode << " pixel " << t;
        EXPECT_EQ(origin[-span], c.rowAbove) << "mode " << c.mode;
        EXPECT_EQ(origin[-2 * span], c.rowBelow) << "mode " << c.mode;
        // One buffer row below centre 0 is image row 1, whose first pixel is 10.
        EXPECT_EQ(origin[span], 10);
    }
}

TEST(Image, NeighbourhoodBufferKeepsRowsAsTheyWere) {
    IMAGE image;
    image.Create(3, 4, 8);
    image.Fill(5);
    uint8_t* origin = image.OpenBlock(1, kBoundClamp);
    const int span = image.BlockRowLength();
    // Block(2) moves row 1 above the centre, so that row must still read 5 even after the image
    // row is overwritten with 99.
    image.Block(1);
    *image.Pixel(1, 0) = 99;  // a caller rewriting the centre row as it goes
    image.Block(2);
    EXPECT_EQ(origin[-span], 5);  // row 1 comes from the buffer's earlier copy
    EXPECT_EQ(origin[0], 5);

    // ScriptedUi records the messages shown, so the test can check the message a Block call gives
    // once the buffer is closed.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(&ui);
    platform::SetDiagnosticsOn(true);
    image.CloseBlock();
    image.Block(0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].caption, "Debug");
    EXPECT_EQ(ui.shown[0].text.rfind("Block buffer exception!", 0), 0u);
}

TEST(Image, BitmapResources) {
    // A 2 x 1 8-bit bitmap with a two-entry palette.
    std::vector<uint8_t> dib(40 + 8 + 4, 0);
    // 2835 pixels per metre times 0.0254 is about 72 dpi.
    BitmapInfoHeader h{40, 2, 1, 1, 8, 0, 0, 2835, 2835, 2, 0};
    std::memcpy(dib.data(), &h, 40);
    // The palette starts at offset 40, and entry 1's red byte sits at 44 + 2.
    dib[40 + 4 + 2] = 200;  // entry 1: red 200
    // Pixel data starts at offset 48, so the first pixel gets index 1.
    dib[48] = 1;
    RegisterBitmapResource(7001, dib.data(), dib.size());
    IMAGE image;
    ASSERT_TRUE(image.LoadBitmapResource(7001));
    EXPECT_EQ(image.Dpi(), 72);
    EXPECT_EQ(*image.Pixel(0, 0), 1);
    image.ConvertTo24();
    EXPECT_EQ(image.Pixel(0, 0)[2], 200);
    // An id that was never registered fails to load.
    EXPECT_FALSE(image.LoadBitmapResource(7002));
}

}  // namespace
