#include <gtest/gtest.h>

#include <array>

#include "engine/render_fixture.h"
#include "engine/renderer.h"

namespace {

// A renderer whose height grid is set by `height(x)` for every cell of a w x h work rectangle.
struct ShadeCase {
    RenderFixture f;
    Renderer r;
    ShadeCase(int w, int h, int (*height)(int gx)) : f(w, h) {
        f.picture.Fill24(30, 20, 10);
        f.request.ColorR = 200;
        f.request.ColorG = 100;
        f.request.ColorB = 50;
        EXPECT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);  // creates the grids
        for (int y = 0; y < r.heightGrid.Height(); ++y)
            for (int x = 0; x < r.heightGrid.Width(); ++x)
                *r.heightGrid.PixelAs<int32_t>(y, x) = height(x);
    }
    void Light(int k, int percent, int h, int v) {
        f.request.intensity[k] = Scale256(percent);
        f.request.angleH[k] = h;
        f.request.angleV[k] = v;
    }
    // Blue, green, red of pixel (1, 1) after shading.
    std::array<int, 3> Run() {
        EXPECT_EQ(r.Shade(f.request, 63, 100), kDone);
        const uint8_t* p = f.picture.Pixel(1, 1);
        return {p[0], p[1], p[2]};
    }
};

int Flat(int) {
    return 1000;
}
int Ramp(int gx) {
    return 256 * gx;
}  // dx = h(x - 1) - h(x + 1) = -512

TEST(Shading, FlatSurfaceLitFromAbove) {
    struct Case {
        int intensity, ambient, specular;
        std::array<int, 3> bgr;
    } cases[] = {
        {100, 0, 0, {50, 100, 200}},     // full diffuse light: the material colour
        {50, 10, 0, {29, 59, 119}},      // diffuse 128 + ambient 25 = 153: c * 153 / 256
        {100, 0, 100, {255, 255, 255}},  // mirror 100: highlight 2000 at the reflection
        {49, 0, 100, {24, 48, 97}},      // intensity 125: highlight 2000 * (125/256)^16 < 1
    };
    for (const Case& c : cases) {
        ShadeCase s(3, 3, Flat);
        s.Light(2, c.intensity, 0, 0);
        s.f.request.intensity[0] = Scale256(c.ambient);
        s.f.request.Specular = c.specular;
        EXPECT_EQ(s.Run(), c.bgr) << c.intensity << " " << c.ambient << " " << c.specular;
    }
}

TEST(Shading, SlopeAndLightDirection) {
    // Normal (-0.894, 0, 0.447) at Height 100 (Z = 256); values of n.L worked out apart from the engine
    // with the 3.14/180 degree factor.
    struct Case {
        int h, v, red;
    } cases[] = {
        {0, 0, 89},      // from above: d = 0.447 -> 114 -> 200 * 114 / 256
        {180, 45, 189},  // facing the slope: d = 0.9486 -> 242
        {0, 90, 0},      // from behind the slope
    };
    for (const Case& c : cases) {
        ShadeCase s(3, 3, Ramp);
        s.Light(2, 100, c.h, c.v);
        EXPECT_EQ(s.Run()[2], c.red) << c.h << "/" << c.v;
    }
}

TEST(Shading, GammaTables) {
    // Converted gamma 256 -> exponent 9; -256 -> exponent 1/9; 0 -> identity.
    ShadeCase s(3, 3, Flat);
    s.Light(2, 100, 0, 0);
    s.f.request.GammaR = Scale256(100);
    s.f.request.GammaG = Scale256(-100);
    // red: 255 * (200 / 255)^9 = 28.9; green: 255 * (100 / 255)^(1/9) = 229.9
    EXPECT_EQ(s.Run(), (std::array<int, 3>{50, 229, 28}));
}

TEST(Shading, SeeThroughAndRefraction) {
    ShadeCase s(3, 3, Flat);
    s.Light(2, 100, 0, 0);
    s.f.request.opacity = 128;
    s.r.sourceCopy.CopyFrom(s.f.picture);  // (blue 10, green 20, red 30)
    // Halfway to the picture behind: 50 + (10 - 50) / 2, ...
    EXPECT_EQ(s.Run(), (std::array<int, 3>{30, 60, 115}));

    // Opaque material: Reflect changes nothing.
    ShadeCase opaque(3, 3, Ramp);
    opaque.Light(2, 100, 0, 0);
    opaque.f.request.Reflect = 100;
    opaque.r.sourceCopy.CopyFrom(opaque.f.picture);
    EXPECT_EQ(opaque.Run()[2], 89);
}

TEST(Shading, RefractionSamplesTheShiftedPicture) {
    // On the ramp n.x / n.z = -2; R = Reflect * D * 0.001 = 0.3 px, so pixel 1 samples at 1.6 (409/256).
    ShadeCase s(4, 3, Ramp);
    s.Light(2, 100, 0, 0);
    s.f.request.opacity = 0;
    s.f.request.Reflect = 3;
    s.f.request.diagonal = 100;
    for (int x = 0; x < 4; ++x)
        s.f.picture.Pixel(1, x)[2] = uint8_t(40 * x);
    s.r.sourceCopy.CopyFrom(s.f.picture);
    // Fully transparent: 40 + 40 * 153 / 256 = 63, shaded by d = 0.447 -> 63 * 114 / 256 = 28.
    EXPECT_EQ(s.Run()[2], 28);
}

TEST(Shading, MaskZeroPixelsKeepTheirColour) {
    ShadeCase s(3, 3, Flat);
    s.Light(2, 100, 0, 0);
    *s.f.mask.Pixel(1, 1) = 0;
    EXPECT_EQ(s.Run(), (std::array<int, 3>{10, 20, 30}));
}

TEST(Shading, ShadowComposite) {
    RenderFixture f(2, 1);
    f.picture.Fill24(200, 200, 200);
    *f.mask.Pixel(0, 0) = 0;
    *f.mask.Pixel(0, 1) = 100;
    f.request.shadowWeight = 256;
    Renderer r;
    r.shadowMargin = 1;
    r.shadowImage.Create(4, 3, 8);
    r.shadowImage.Fill(128);
    r.shadowRect = {1, 1, 3, 2};
    r.ShadowComposite(f.request);
    // Outside: black with coverage s. Inside a partly covered pixel: c * a * 255 / Q, Q = 127 * 100 + 255 *
    // 128.
    EXPECT_EQ(f.picture.Pixel(0, 0)[0], 0);
    EXPECT_EQ(*f.mask.Pixel(0, 0), 128);
    EXPECT_EQ(f.picture.Pixel(0, 1)[0], 112);
    EXPECT_EQ(*f.mask.Pixel(0, 1), 177);
}

}  // namespace
