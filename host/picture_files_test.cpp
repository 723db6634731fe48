// Pictures read into the host and written back give the same bytes on every thread count: the
// conversions between the image library's bitmaps and the host's rows split over the cores.
#include "host/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "platform/thread_count.h"
#include "testdata/temp_folder.h"

namespace {

const std::string kBin = SHEENOVA_BIN_DIR;

// Just over the size from which the conversions split: rows of uneven colour, a mask and a grey ramp
// that differ from row to row, so that a row put in another's place shows.
void WriteInput(const std::string& path, int w, int h, bool alpha) {
    IMAGE colour, mask;
    colour.Create(w, h, 24);
    mask.Create(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = colour.Pixel(y, x);
            p[0] = uint8_t(x * 3 + y);
            p[1] = uint8_t(x ^ y);
            p[2] = uint8_t(y * 7 - x);
            *mask.Pixel(y, x) = uint8_t(x + y * 5);
        }
    ASSERT_EQ(SavePictureFile(kBin, path, colour, alpha ? &mask : nullptr, 0, 0), 1);
}

TEST(PictureFiles, ReadAndWrittenAlikeOnEveryThreadCount) {
    TempFolder folder;
    const int w = 1031, h = 1019;
    const std::string selection = folder / "selection.png";
    WriteInput(selection, w, h, false);
    for (bool alpha : {true, false}) {
        const std::string input = folder / "input.png";
        WriteInput(input, w, h, alpha);
        HostPicture first;
        for (const char* threads : {"1", "2", "7"}) {
            setenv(platform::kThreadsVariable, threads, 1);
            const std::string what = std::string(alpha ? "RGBA" : "RGB") + ", " + threads + " threads";
            const std::string output = folder / (std::string("output") + threads + ".png");
            HostPicture picture, back;
            std::string error;
            ASSERT_TRUE(ReadPicture(kBin, input, picture, error)) << what << ": " << error;
            ASSERT_TRUE(ReadSelection(kBin, selection, picture, error)) << what << ": " << error;
            ASSERT_TRUE(WritePictureAtomically(kBin, output, picture, error)) << what << ": " << error;
            ASSERT_TRUE(ReadPicture(kBin, output, back, error)) << what << ": " << error;
            unsetenv(platform::kThreadsVariable);
            EXPECT_EQ(picture.planes, alpha ? 4 : 3) << what;
            EXPECT_TRUE(back.pixels == picture.pixels) << what << ": written as read";
            if (first.pixels.empty()) {
                first = std::move(picture);
                continue;
            }
            EXPECT_TRUE(picture.pixels == first.pixels) << what;
            EXPECT_TRUE(picture.selection == first.selection) << what;
        }
        // The first pixel of the top row: the last row of the bitmap.
        const uint8_t* top = first.Pixel(0, 0);
        EXPECT_EQ(top[0], uint8_t((h - 1) * 7));
        EXPECT_EQ(top[1], uint8_t(h - 1));
        EXPECT_EQ(top[2], uint8_t(h - 1));
        EXPECT_EQ(top[first.planes - 1], alpha ? uint8_t((h - 1) * 5) : uint8_t(h - 1));
    }
}

}  // namespace
