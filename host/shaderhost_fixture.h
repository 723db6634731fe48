// For the tests of shaderhost as a user runs it: the program run in a temporary folder with its own
// $SHEENOVA_ROOT, and pictures made and read through the image library.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "testdata/temp_folder.h"

namespace shaderhost_test {

inline const std::string kBin = SHEENOVA_BIN_DIR;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ShaderHost : public testing::Test {
  protected:
    // Runs shaderhost with `arguments` from the temporary folder, whose "root" folder stands for the
    // user's folders (so that no real user style is seen), and without a display (no window opens).
    Outcome Run(const std::string& arguments) {
        Outcome o;
        const std::string command =
            "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SHEENOVA_ROOT='" + dir +
            "/root' " + kBin + "/shaderhost " + arguments + " >'" + dir + "/stdout' 2>'" + dir + "/stderr'";
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = ReadFile(dir + "/stdout");
        o.err = ReadFile(dir + "/stderr");
        return o;
    }

    // A width x height picture: a rectangle of (200, 100, 50) from (x0, y0) to (x1, y1) (y from the top,
    // ends excluded), transparent around it when `alpha`, else grey (20, 20, 20) around it.
    void WriteRectangle(const std::string& path, int width, int height, int x0, int y0, int x1, int y1,
                        bool alpha) {
        IMAGE colour, mask;
        colour.Create(width, height, 24);
        mask.Create(width, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int top = height - 1 - y;
                const bool inside = x >= x0 && x < x1 && top >= y0 && top < y1;
                uint8_t* bgr = colour.Pixel(y, x);
                bgr[0] = inside ? 50 : 20;
                bgr[1] = inside ? 100 : 20;
                bgr[2] = inside ? 200 : 20;
                *mask.Pixel(y, x) = inside ? 255 : 0;
            }
        ASSERT_EQ(SavePictureFile(kBin, path, colour, alpha ? &mask : nullptr, 0, 0), 1);
    }

    // A size x size picture: the rectangle with `margin` pixels around it.
    void WriteSquare(const std::string& path, int size, int margin, bool alpha) {
        WriteRectangle(path, size, size, margin, margin, size - margin, size - margin, alpha);
    }

  public:
    struct Picture {
        int width = 0, height = 0;
        bool alpha = false;
        IMAGE colour, mask;
        // Red, green, blue and alpha (255 without a mask) of pixel (x, y), y from the top.
        std::array<int, 4> At(int x, int y) const {
            const int row = height - 1 - y;
            const uint8_t* bgr = const_cast<IMAGE&>(colour).Pixel(row, x);
            const int a = alpha ? *const_cast<IMAGE&>(mask).Pixel(row, x) : 255;
            return {bgr[2], bgr[1], bgr[0], a};
        }
    };

  protected:
    // Reads a picture; width 0 when it cannot be read.
    void Load(const std::string& path, Picture& picture) {
        const int result = LoadPictureFile(kBin, path, picture.colour, &picture.mask, 0, true);
        EXPECT_NE(result, 0) << path;
        if (result == 0) return;
        picture.width = picture.colour.Width();
        picture.height = picture.colour.Height();
        picture.alpha = result == 2;
    }

    std::array<int, 4> PixelAt(const std::string& path, int x, int y, int* loaded = nullptr) {
        Picture picture;
        Load(path, picture);
        if (loaded) *loaded = picture.width == 0 ? 0 : picture.alpha ? 2 : 1;
        if (picture.width == 0) return {-1, -1, -1, -1};
        return picture.At(x, y);
    }

    TempFolder folder;
    const std::string dir = folder.Path();
};

}  // namespace shaderhost_test
