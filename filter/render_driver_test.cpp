#include "filter/render_driver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/ui_services.h"

namespace {

TEST(WriteBack, BlendingRules) {
    struct Case {
        const char* what;
        int planes;
        bool transparency, eraseOut;
        uint8_t in[4];
        int a;
        uint8_t out[4];
    };
    // The rendered colour is (0, 100, 200) in every case.
    const Case cases[] = {
        {"3 planes, coverage 128", 3, false, false, {200, 100, 0}, 128, {100, 100, 100}},
        {"3 planes, coverage 0 keeps the input", 3, false, true, {200, 100, 0}, 0, {200, 100, 0}},
        {"4 planes without transparency take the coverage",
         4,
         false,
         false,
         {9, 9, 9, 9},
         40,
         {0, 100, 200, 40}},
        {"transparency, outside, kept", 4, true, false, {7, 8, 9, 77}, 0, {7, 8, 9, 77}},
        {"transparency, outside, erased", 4, true, true, {7, 8, 9, 77}, 0, {7, 8, 9, 0}},
        {"transparency, covered", 4, true, false, {7, 8, 9, 77}, 255, {0, 100, 200, 255}},
        // Over a layer that carries its own transparency the colour moves by a / max(a, t) (EdgeRule below).
        {"transparency, partly covered keeps the larger alpha",
         4,
         true,
         false,
         {200, 100, 0, 200},
         128,
         {72, 100, 128, 200}},
        {"transparency, partly covered raises a lower alpha",
         4,
         true,
         false,
         {200, 100, 0, 50},
         128,
         {0, 100, 200, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[4] = {1, 2, 3, 4};
        BlendResultPixel(c.in, out, c.planes, c.transparency, c.eraseOut, 0, 100, 200, c.a);
        EXPECT_EQ(std::memcmp(out, c.out, c.planes), 0)
            << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " " << int(out[3]);
    }
    // Input and output may be the same pixel.
    uint8_t pixel[3] = {200, 100, 0};
    BlendResultPixel(pixel, pixel, 3, false, false, 0, 100, 200, 128);
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[2], 100);
}

// An opaque three-plane layer: in + (res - in) * a / 255, truncated toward zero. Worked by hand so that
// dividing by 256 (or rounding) gives other bytes: 255 * 128 / 255 = 128 but 255 * 128 / 256 = 127.
TEST(WriteBack, ThreePlanesMoveByTheCoverageOver255) {
    struct Case {
        uint8_t in[3];
        int res[3];
        int a;
        uint8_t out[3];
    };
    const Case cases[] = {
        {{200, 100, 0}, {0, 100, 200}, 255, {0, 100, 200}},    // full coverage: the result itself
        {{0, 255, 100}, {255, 0, 160}, 128, {128, 127, 130}},  // 7680 / 255 = 30.1 -> 30
        {{50, 0, 255}, {251, 51, 0}, 200, {207, 40, 55}},      // 40200 / 255 = 157.6 -> 157; -200 exactly
        {{9, 9, 9}, {0, 18, 9}, 1, {9, 9, 9}},                 // -9 / 255 and 9 / 255 truncate to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        uint8_t out[3] = {1, 2, 3};
        BlendResultPixel(c.in, out, 3, false, false, c.res[0], c.res[1], c.res[2], c.a);
        EXPECT_EQ(std::memcmp(out, c.out, 3), 0) << int(out[0]) << " " << int(out[1]) << " " << int(out[2]);
    }
}

// The write-back of a partly covered pixel over a layer with a transparency plane: colour
// planes in + (res - in) * a / max(a, t), truncated toward zero, transparency max(a, t).
TEST(WriteBack, EdgeRule) {
    struct Case {
        const char* what;
        uint8_t in[3];
        int t;
        int res[3];
        int a;
        uint8_t out[4];
    };
    const Case cases[] = {
        {"t = 255 blends by a / 255, as on an opaque layer",
         {200, 100, 0},
         255,
         {0, 100, 200},
         128,
         {100, 100, 100, 255}},
        {"t = 255, little coverage", {200, 100, 0}, 255, {0, 100, 200}, 1, {200, 100, 0, 255}},
        {"t = 0 gives the rendered colour", {200, 100, 0}, 0, {0, 100, 200}, 128, {0, 100, 200, 128}},
        {"t = 0, hidden white under the faintest edge", {255, 255, 255}, 0, {10, 20, 30}, 1, {10, 20, 30, 1}},
        {"t = a gives the rendered colour", {200, 100, 0}, 128, {0, 100, 200}, 128, {0, 100, 200, 128}},
        {"t below a gives the rendered colour", {200, 100, 0}, 64, {0, 100, 200}, 200, {0, 100, 200, 200}},
        {"t above a blends by a / t", {200, 100, 0}, 200, {0, 100, 200}, 100, {100, 100, 100, 200}},
        {"t above a, a quarter of the way", {200, 100, 0}, 200, {0, 100, 200}, 50, {150, 100, 50, 200}},
        {"truncated toward zero both ways", {10, 0, 255}, 3, {0, 100, 200}, 2, {4, 66, 219, 3}},
        {"black text: the edge keeps the rendered colour",
         {0, 0, 0},
         77,
         {180, 140, 60},
         77,
         {180, 140, 60, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t in[4] = {c.in[0], c.in[1], c.in[2], static_cast<uint8_t>(c.t)};
        uint8_t out[4] = {1, 2, 3, 4};
        BlendResultPixel(in, out, 4, true, false, c.res[0], c.res[1], c.res[2], c.a);
        EXPECT_EQ(std::memcmp(out, c.out, 4), 0)
            << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " " << int(out[3]);
        // In place, and EraseOut plays no part for covered pixels.
        uint8_t pixel[4] = {in[0], in[1], in[2], in[3]};
        BlendResultPixel(pixel, pixel, 4, true, true, c.res[0], c.res[1], c.res[2], c.a);
        EXPECT_EQ(std::memcmp(pixel, c.out, 4), 0);
    }
    // Without a transparency plane nothing changed: the opaque rule on three planes, and four planes
    // that are not transparency.
    const uint8_t in3[3] = {200, 100, 0};
    uint8_t out3[3];
    BlendResultPixel(in3, out3, 3, false, false, 0, 100, 200, 128);
    EXPECT_EQ(out3[0], 100);
    EXPECT_EQ(out3[1], 100);
    EXPECT_EQ(out3[2], 100);
    const uint8_t in4[4] = {200, 100, 0, 30};
    uint8_t out4[4];
    BlendResultPixel(in4, out4, 4, false, false, 0, 100, 200, 128);
    EXPECT_EQ(out4[0], 0);
    EXPECT_EQ(out4[2], 200);
    EXPECT_EQ(out4[3], 128);
}

// When the layer's own transparency is the object, the edge melts into transparency: a covered pixel is
// the rendered colour with transparency a (the rule above wherever a >= t), and a pixel the melt took
// away entirely turns transparent. An empty pixel of the layer is left as it is.
TEST(WriteBack, AnObjectThatIsTheLayersTransparencyMeltsIntoTransparency) {
    struct Case {
        const char* what;
        uint8_t in[4];
        int a;
        uint8_t out[4];
    };
    const Case cases[] = {
        {"a above t: as before", {30, 60, 200, 100}, 180, {0, 100, 200, 180}},
        {"a equal to t: as before", {30, 60, 200, 100}, 100, {0, 100, 200, 100}},
        {"a below t: the melted band fades", {30, 60, 200, 255}, 40, {0, 100, 200, 40}},
        {"melted away entirely", {30, 60, 200, 128}, 0, {30, 60, 200, 0}},
        {"empty and uncovered: kept", {9, 8, 7, 0}, 0, {9, 8, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[4] = {1, 2, 3, 4};
        BlendResultPixel(c.in, out, 4, true, false, 0, 100, 200, c.a, true);
        EXPECT_EQ(std::memcmp(out, c.out, 4), 0)
            << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " " << int(out[3]);
    }
}

TEST(Request, ReferenceDiagonal) {
    // An object of 28 x 38 pixels has a work rectangle of 30 x 40 with its one-pixel margin.
    EXPECT_EQ(ReferenceDiagonal(1, 500, 500, Rect{10, 10, 40, 50}, 0), 50);
    EXPECT_EQ(ReferenceDiagonal(1, 500, 500, Rect{0, 0, 5, 6}, 0), 10) << "raised to 10";
    EXPECT_EQ(ReferenceDiagonal(0, 300, 400, Rect{}, 0), 500);
    EXPECT_EQ(ReferenceDiagonal(7, 300, 400, Rect{}, 0), 500) << "other modes act as Canvas";
    EXPECT_EQ(ReferenceDiagonal(2, 300, 400, Rect{}, 123), 123);
}

TEST(Request, StyleConversions) {
    StyleParameters style = DefaultStyleParameters();
    style.ColorW = 30;
    style.TextureHue = -100;
    style.ShadowEnableMain = style.ShadowEnableSub = 0;
    style.Light[kLightPrimary] = 100;
    RenderRequest r{};
    FillStyleValues(style, r);
    EXPECT_EQ(r.opacity, 179);  // trunc(70 * 256 / 100)
    EXPECT_EQ(r.TextureHue, -126);
    EXPECT_EQ(r.shadowWeight, 0) << "both shadows off";
    EXPECT_EQ(r.intensity[kLightPrimary], 256);
    EXPECT_EQ(r.angleH[kLightPrimary], 135);
    EXPECT_EQ(r.lightCount, 3);
}

// A run of 1600 x 100 pixels whose module folder is the build's, where Rastra.dl and the shipped
// textures lie.
class Driver : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(app.Open(&globals, RunHost{{0, 0, 1600, 100}, nullptr}), 1); }

    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    Application app{SHEENOVA_BIN_DIR};
    int globals = 0;
};

TEST_F(Driver, PreviewScalesTheWorkRectangleAndFixedSize) {
    IMAGE preview, previewMask;
    preview.Create(400, 25, 24);
    previewMask.Create(400, 25, 8);
    app.objectBox = {100, 20, 1500, 80};
    app.style = DefaultStyleParameters();
    app.style.ModeSize = 2;
    app.style.FixSize = 200;
    RenderRequest r = BuildRequest(app, preview, previewMask, nullptr);
    EXPECT_EQ(r.preview, 1);
    EXPECT_EQ(r.sizeValue, 50);
    EXPECT_EQ(r.diagonal, 50);
    // Rounded outwards: the reduced picture's pixels average what they cover, so the pixel that the
    // box's last column falls in (1500 * 400 / 1600 = 375) must be rendered too.
    EXPECT_EQ(r.workX0, 24);   // (100 - 1) * 400 / 1600, rounded down
    EXPECT_EQ(r.workY0, 4);    // (20 - 1) * 25 / 100, rounded down
    EXPECT_EQ(r.workX1, 376);  // (1500 + 1) * 400 / 1600 = 375.25, rounded up
    EXPECT_EQ(r.workY1, 21);   // (80 + 1) * 25 / 100 = 20.25, rounded up
    EXPECT_EQ(r.updateX1, 400);

    const Rect region{0, 0, 800, 100};
    r = BuildRequest(app, preview, previewMask, &region);
    EXPECT_EQ(r.sizeValue, 200) << "a preview of a region keeps the fixed size";
    EXPECT_EQ(r.updateX1, 200);

    r = BuildRequest(app, *app.colour, *app.mask, nullptr);
    EXPECT_EQ(r.preview, 0);
    EXPECT_EQ(r.workX0, 99);
    EXPECT_EQ(r.workX1, 1501);
    EXPECT_EQ(r.workY1, 81);
}

TEST_F(Driver, BareTextureNamesComeFromTheTextureFolderAndPreviewsReuseThem) {
    IMAGE preview, previewMask;
    preview.Create(64, 48, 24);
    previewMask.Create(64, 48, 8);
    app.objectBox = {0, 0, 1600, 100};
    app.style = DefaultStyleParameters();
    std::strcpy(app.style.PathTexture, "Granite.png");
    std::strcpy(app.style.PathForeGround, "Missing.png");

    RenderRequest r = BuildRequest(app, preview, previewMask, nullptr);
    EXPECT_EQ(std::string(app.style.PathTexture), platform::JoinPath(app.textureFolder, "Granite.png"))
        << "the record keeps the full path";
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.textureChanged, 1);
    EXPECT_EQ(r.texture->Width(), 48) << "shrunk to fit the preview, keeping its aspect";
    EXPECT_EQ(r.texture->Height(), 48);
    EXPECT_EQ(r.environment, nullptr) << "an image that does not load is left out";
    EXPECT_EQ(r.environmentChanged, 1);
    EXPECT_EQ(app.environmentCachePath, "");

    // The same path in other letter case: the cache serves the preview.
    for (char* c = app.style.PathTexture; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    r = BuildRequest(app, preview, previewMask, nullptr);
    EXPECT_EQ(r.textureChanged, 0);
    EXPECT_EQ(r.texture, app.textureCache.get());

    // A full-size render always loads afresh.
    std::strcpy(app.style.PathTexture, "Granite.png");
    r = BuildRequest(app, *app.colour, *app.mask, nullptr);
    EXPECT_EQ(r.textureChanged, 1);
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.texture->Width(), 256);
}

TEST_F(Driver, AnActualSizePreviewShowsTheTextureAsTheFullSizeRenderDoes) {
    // A band across the picture, textured with a 256 x 256 picture that the whole-image preview shrinks.
    app.colour->Fill24(96, 120, 160);
    app.mask->Fill(0);
    for (int y = 10; y < 90; ++y)
        for (int x = 100; x < 1500; ++x)
            app.mask->Pixel(y, x)[0] = 255;
    app.objectBox = {100, 10, 1500, 90};
    app.style = DefaultStyleParameters();
    std::strcpy(app.style.PathTexture, "Granite.png");
    app.style.TextureScale = 100;

    IMAGE preview, previewMask;
    preview.Create(200, 12, 24);
    previewMask.Create(200, 12, 8);
    ASSERT_EQ(RenderImage(app, preview, previewMask, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(app.textureCache->Width(), 12);

    // The actual-size preview renders a window of a full-size copy, as the editor's pane does.
    IMAGE window, windowMask;
    window.CopyFrom(*app.colour);
    windowMask.CopyFrom(*app.mask);
    const Rect region{600, 0, 1000, 100};
    ASSERT_EQ(RenderImage(app, window, windowMask, &region, nullptr, nullptr), 1);
    EXPECT_EQ(app.textureCache->Width(), 256);
    // Back in the whole-image preview the texture is shrunk again.
    RenderRequest r = BuildRequest(app, preview, previewMask, nullptr);
    EXPECT_EQ(r.textureChanged, 1);
    EXPECT_EQ(r.texture->Width(), 12);

    ASSERT_EQ(RenderImage(app, *app.colour, *app.mask, nullptr, nullptr, nullptr), 1);
    int differing = 0;
    for (int y = region.y0; y < region.y1; ++y)
        differing += std::memcmp(window.Pixel(y, region.x0), app.colour->Pixel(y, region.x0),
                                 std::size_t(region.Width()) * 3) != 0;
    EXPECT_EQ(differing, 0) << "rows of the window that differ from the full-size render";
}

}  // namespace
