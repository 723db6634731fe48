// shaderhost as a user runs it: pictures in, pictures out, one line of error for every failure.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "testdata/temp_folder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/image.h"
#include "engine/rastra_loader.h"

namespace {

const std::string kBin = SHEENOVA_BIN_DIR;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ShaderHost : public testing::Test {
  protected:
    Outcome Run(const std::string& arguments) {
        Outcome o;
        const std::string command =
            kBin + "/shaderhost " + arguments + " >'" + dir + "/stdout' 2>'" + dir + "/stderr'";
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = ReadAll(dir + "/stdout");
        o.err = ReadAll(dir + "/stderr");
        return o;
    }

    // A size x size picture: a square of (200, 100, 50) with `margin` pixels around it, transparent
    // around when `alpha`, else grey (20, 20, 20).
    void WriteSquare(const std::string& path, int size, int margin, bool alpha) {
        IMAGE colour, mask;
        colour.Create(size, size, 24);
        mask.Create(size, size, 8);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool inside = x >= margin && x < size - margin && y >= margin && y < size - margin;
                uint8_t* bgr = colour.Pixel(y, x);
                bgr[0] = inside ? 50 : 20;
                bgr[1] = inside ? 100 : 20;
                bgr[2] = inside ? 200 : 20;
                *mask.Pixel(y, x) = inside ? 255 : 0;
            }
        ASSERT_EQ(SavePictureFile(kBin, path, colour, alpha ? &mask : nullptr, 0, 0), 1);
    }

    // Red, green, blue and alpha (255 without a mask) of pixel (x, y), y from the top.
    std::array<int, 4> PixelAt(const std::string& path, int x, int y, int* loaded = nullptr) {
        IMAGE colour, mask;
        const int result = LoadPictureFile(kBin, path, colour, &mask, 0, true);
        if (loaded) *loaded = result;
        EXPECT_NE(result, 0) << path;
        if (result == 0) return {-1, -1, -1, -1};
        const int row = colour.Height() - 1 - y;
        const uint8_t* bgr = colour.Pixel(row, x);
        const int a = result == 2 ? *mask.Pixel(row, x) : 255;
        return {bgr[2], bgr[1], bgr[0], a};
    }

    TempFolder folder;
    const std::string dir = folder.Path();
};

// One light from `elevation` degrees over a flat, fully covered area with ambient light `ambient`
// percent: the value the surface shading gives a channel of colour c, worked out from its formulas.
int FlatShade(int c, double elevation, int ambient) {
    const double d = std::cos(elevation * 3.14 / 180);
    const int diffuse = int(d * 256);  // at full intensity (256) the scaling leaves it
    const int shade = std::min(256, diffuse + ambient * 256 / 100);
    return c * shade / 256;
}

TEST_F(ShaderHost, FlatTopLitFromAboveKeepsItsColourAndFromSixtyDegreesDarkens) {
    const std::string in = dir + "/square.png", top = dir + "/top.png", slant = dir + "/slant.png";
    WriteSquare(in, 64, 12, true);
    // A short straight bevel leaves a wide flat top; one light, no shadow, no highlight.
    const std::string style =
        "--set Length=10 --set BevelPow=0 --set Light0=0 --set Light1=0 --set Light2=100 --set AngleV2=0 "
        "--set ShadowEnableMain=0 --set ShadowEnableSub=0 --set ColorR=200 --set ColorG=100 --set ColorB=50 ";
    Outcome o = Run("apply " + style + in + " " + top);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "") << "no progress bar when stderr is not a terminal";
    EXPECT_EQ(PixelAt(top, 32, 32), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(PixelAt(top, 2, 2), (std::array<int, 4>{20, 20, 20, 0})) << "outside: the input as it was";

    o = Run("apply " + style + "--set AngleV2=60 --set Light0=10 " + in + " " + slant);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::array<int, 4> expected = {FlatShade(200, 60, 10), FlatShade(100, 60, 10),
                                         FlatShade(50, 60, 10), 255};
    EXPECT_EQ(expected[0], 119);
    EXPECT_EQ(PixelAt(slant, 30, 34), expected);
}

TEST_F(ShaderHost, OutputKeepsTheInputsModeAndSelectionLimitsTheObject) {
    const std::string in = dir + "/flat.png", mask = dir + "/mask.png", out = dir + "/out.png";
    WriteSquare(in, 40, 0, false);
    // The selection: the left half.
    IMAGE grey;
    grey.Create(40, 40, 24);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = grey.Pixel(y, x);
            p[0] = p[1] = p[2] = x < 20 ? 255 : 0;
        }
    ASSERT_EQ(SavePictureFile(kBin, mask, grey, nullptr, 0, 0), 1);
    Outcome o = Run("apply --set ShadowEnableMain=0 --set ShadowEnableSub=0 --selection " + mask + " " + in +
                    " " + out);
    ASSERT_EQ(o.status, 0) << o.err;
    int loaded = 0;
    EXPECT_EQ(PixelAt(out, 35, 20, &loaded), (std::array<int, 4>{200, 100, 50, 255}))
        << "unselected: unchanged";
    EXPECT_EQ(loaded, 1) << "an RGB input gives an RGB output";
    EXPECT_NE(PixelAt(out, 10, 20), (std::array<int, 4>{200, 100, 50, 255})) << "selected: shaded";
}

TEST_F(ShaderHost, RecordedRunReplaysExactly) {
    const std::string in = dir + "/in.png", first = dir + "/first.png", second = dir + "/second.png";
    const std::string record = dir + "/run.txt";
    WriteSquare(in, 48, 8, true);
    Outcome o = Run("apply --style Gold.as --set Height=40 --record " + record + " " + in + " " + first);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string text = ReadAll(record);
    EXPECT_NE(text.find("\npMhe long 40\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npEpa TEXT Sky.png\n"), std::string::npos) << "the style's bare name, as it came";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 59);

    o = Run("apply --replay " + record + " " + in + " " + second);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    EXPECT_NE(ReadAll(first), ReadAll(in));
}

TEST_F(ShaderHost, EveryFailureIsOneLineAndLeavesTheOutputAlone) {
    const std::string in = dir + "/in.png", out = dir + "/out.png", bad = dir + "/bad.png";
    const std::string small = dir + "/small.png";
    WriteSquare(in, 16, 4, true);
    WriteSquare(small, 8, 2, false);
    std::ofstream(out) << "keep me";
    std::ofstream(bad) << "not a picture";
    struct Case {
        const char* what;
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"missing input", "apply " + dir + "/none.png " + out, 1},
        {"unreadable input", "apply " + bad + " " + out, 1},
        {"unknown option", "apply --frobnicate " + in + " " + out, 2},
        {"missing OUTPUT", "apply " + in, 2},
        {"unknown key", "apply --set Frobnicate=1 " + in + " " + out, 1},
        {"value that does not fit", "apply --set Height=tall " + in + " " + out, 1},
        {"missing style file", "apply --style " + dir + "/none.as " + in + " " + out, 1},
        {"missing plug-in", "apply --plugin " + dir + "/none.8bf " + in + " " + out, 1},
        {"selection of another size", "apply --selection " + small + " " + in + " " + out, 1},
        {"replay combined with a style", "apply --replay x --set Height=1 " + in + " " + out, 2},
        {"output that cannot be written", "apply " + in + " " + dir + "/no/such/folder/out.png", 1},
        {"edit without the editor", "edit " + in + " " + out, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err.rfind("shaderhost: ", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(ReadAll(out), "keep me");
    }
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir + "' | grep '^\\.~')\"").c_str()), 0);
}

TEST_F(ShaderHost, InfoShowsThePropertyList) {
    const Outcome o = Run("info");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("name  \"Sheenova-Shader...\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("catg  \"Sheenova-Series\""), std::string::npos);
    EXPECT_NE(o.out.find("wx86  \"ENTRYPOINT\""), std::string::npos);
    EXPECT_NE(o.out.find("terminology  59 keys"), std::string::npos);
    EXPECT_NE(o.out.find("pMth  boolean  Through"), std::string::npos);
}

}  // namespace
