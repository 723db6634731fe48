// shaderhost as a user runs it: pictures in, pictures out, one line of error for every failure.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "filter/product_version.h"
#include "host/shaderhost_fixture.h"

namespace {

using namespace shaderhost_test;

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
    const std::string text = ReadFile(record);
    EXPECT_NE(text.find("\npMhe long 40\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npEpa TEXT Sky.png\n"), std::string::npos) << "the style's bare name, as it came";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 59);

    o = Run("apply --replay " + record + " " + in + " " + second);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(first), ReadFile(second));
    EXPECT_NE(ReadFile(first), ReadFile(in));
}

TEST_F(ShaderHost, InfoShowsThePropertyList) {
    const Outcome o = Run("info");
    ASSERT_EQ(o.status, 0) << o.err;
    // The product's version is the one the About box and the packages state; "vers" is the interface's.
    EXPECT_EQ(o.out.rfind(std::string("product  Sheenova-Shader ") + kProductVersion + "\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("vers  4.0 (the plug-in interface's version)\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("name  \"Sheenova-Shader...\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("catg  \"Sheenova-Series\""), std::string::npos);
    EXPECT_NE(o.out.find("wx86  \"ENTRYPOINT\""), std::string::npos);
    EXPECT_NE(o.out.find("terminology  59 keys"), std::string::npos);
    EXPECT_NE(o.out.find("pMth  boolean  Through"), std::string::npos);
}

}  // namespace
