#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render_fixture.h"
#include "engine/renderer.h"

namespace {

// A 40 x 40 picture with a 10 x 10 object in the middle; the work rectangle surrounds the object.
struct Scene : RenderFixture {
    Scene() : RenderFixture(40, 40) {
        picture.Fill24(90, 120, 150);
        ResetMask();
        RenderRequest& r = request;
        r.workX0 = r.workY0 = 14;
        r.workX1 = r.workY1 = 26;
        r.diagonal = 57;
        r.ColorR = 200;
        r.Smooth = 1;
        r.intensity[0] = Scale256(10);
        r.intensity[2] = Scale256(100);
        r.angleH[2] = 135;
        r.angleV[2] = 45;
    }
    void ResetMask() {
        mask.Fill(0);
        for (int y = 15; y < 25; ++y)
            for (int x = 15; x < 25; ++x)
                *mask.Pixel(y, x) = 255;
    }
    void Shadow(int weight, int dif, int dist) {
        request.shadowWeight = Scale256(weight);
        request.ShadowDif = dif;
        request.ShadowDist = dist;
        request.ShadowEnableMain = request.ShadowEnableSub = 1;
    }
    std::vector<uint8_t> Pixels() {
        const uint8_t* p = picture.Lock();
        return std::vector<uint8_t>(p, p + picture.TotalBytes());
    }
};

// Records the posted values and cancels once a given value is reached.
struct Sink : ProgressSink {
    std::vector<int> posted;
    int cancelAt = 1000;
    int cancel = 0;
    void Post(int, int value) override {
        posted.push_back(value);
        if (value >= cancelAt) cancel = 1;
    }
    void PumpMessages(int) override {}
};

// A texture whose left half is white and right half black, 8 x 8 texels.
void HalfWhiteTexture(IMAGE& tex) {
    tex.Create(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memset(tex.Pixel(y, x), x < 4 ? 255 : 0, 3);
}

std::vector<uint8_t> GridBytes(IMAGE& grid) {
    const uint8_t* p = grid.Lock();
    return std::vector<uint8_t>(p, p + grid.TotalBytes());
}

TEST(Pipeline, IdenticalPreviewsReuseTheCachedStages) {
    Scene s;
    IMAGE tex, env;
    HalfWhiteTexture(tex);
    HalfWhiteTexture(env);
    s.request.preview = 1;
    s.request.texture = &tex;
    s.request.environment = &env;
    s.request.TextureColor = Scale256(50);
    s.request.TextureBump = 30;
    s.request.ForeGroundWight = Scale256(40);
    s.request.opacity = Scale256(60);  // see-through: the copy is darkened by the shadow
    s.request.Base = 5;
    s.Shadow(60, 5, 20);
    Sink sink;
    Renderer r;
    r.SetProgress(&sink, 2026, &sink.cancel);
    const std::vector<uint8_t> original = s.Pixels();

    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    const std::vector<uint8_t> first = s.Pixels();
    const std::vector<uint8_t> firstMask = GridBytes(s.mask);
    EXPECT_LT(sink.posted.front(), 3);
    for (std::size_t i = 1; i < sink.posted.size(); ++i)
        EXPECT_LE(sink.posted[i - 1], sink.posted[i]);
    EXPECT_EQ(sink.posted.back(), 100);

    // The caller hands over fresh pixels and mask for every preview.
    std::memcpy(s.picture.Lock(), original.data(), original.size());
    s.ResetMask();
    sink.posted.clear();
    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_FALSE(r.reliefRebuilt);
    EXPECT_FALSE(r.textureRebuilt);
    // Nothing before the melt posted progress: relief, texture and environment were reused. Melt,
    // darkening, lighting and the composite ran again and gave the same picture.
    ASSERT_FALSE(sink.posted.empty());
    EXPECT_GE(sink.posted.front(), 61);
    EXPECT_EQ(s.Pixels(), first);
    EXPECT_EQ(GridBytes(s.mask), firstMask);

    // A render of the document rebuilds everything, melts through its band of distances instead of the
    // distance grid, and gives back the grids no later render reuses.
    std::memcpy(s.picture.Lock(), original.data(), original.size());
    s.ResetMask();
    const std::vector<uint8_t> unmelted = GridBytes(s.mask);
    ASSERT_NE(firstMask, unmelted);  // the melt lowers coverage here
    sink.posted.clear();
    s.request.preview = 0;
    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_TRUE(r.reliefRebuilt);
    EXPECT_TRUE(r.textureRebuilt);
    EXPECT_LT(sink.posted.front(), 3);
    EXPECT_EQ(s.Pixels(), first);
    EXPECT_EQ(GridBytes(s.mask), firstMask);
    EXPECT_FALSE(r.distanceGrid.HasContent());
    EXPECT_FALSE(r.scratchGrid.HasContent());
    EXPECT_FALSE(r.meltBand.HasContent());

    // A preview after it builds its relief again and looks the same.
    std::memcpy(s.picture.Lock(), original.data(), original.size());
    s.ResetMask();
    s.request.preview = 1;
    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_TRUE(r.reliefRebuilt);
    EXPECT_EQ(s.Pixels(), first);
    EXPECT_EQ(GridBytes(s.mask), firstMask);
}

// A render of the document melts through the band it keeps of its distances and casts its shadow after
// the shading, once its heights are given back; a preview melts through the distance grid it keeps for
// reuse and casts the shadow first. Both give the same picture and coverage, and the melt matters here.
TEST(Pipeline, DocumentAndPreviewMeltAndShadowAlike) {
    std::vector<uint8_t> unmelted;
    for (int base : {0, 50, 100}) {
        std::vector<uint8_t> pixels[2], coverage[2];
        for (int preview : {0, 1}) {
            Scene s;
            s.request.Base = base;
            s.request.preview = preview;
            s.Shadow(60, 5, 20);
            Renderer r;
            ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
            EXPECT_FALSE(r.shadowRect.Empty());
            EXPECT_EQ(r.heightGrid.HasContent(), preview == 1);
            pixels[preview] = s.Pixels();
            coverage[preview] = GridBytes(s.mask);
        }
        EXPECT_EQ(pixels[0], pixels[1]) << base;
        EXPECT_EQ(coverage[0], coverage[1]) << base;
        if (base == 0)
            unmelted = coverage[0];
        else
            EXPECT_NE(coverage[0], unmelted) << base;
    }
}

TEST(Pipeline, CancelLeavesNoPreviousRequest) {
    for (int cancelAt : {2, 5, 50, 80}) {
        Scene s;
        IMAGE env;
        HalfWhiteTexture(env);
        s.request.environment = &env;
        s.request.ForeGroundWight = Scale256(40);
        Sink sink;
        sink.cancelAt = cancelAt;
        Renderer r;
        r.SetProgress(&sink, 2026, &sink.cancel);
        EXPECT_EQ(r.Render(s.request, 0, 100), kCancelled) << cancelAt;
        EXPECT_EQ(r.previous.image, nullptr);
    }
    // Without a sink the flag is never looked at.
    Scene s;
    Renderer r;
    int cancel = 1;
    r.SetProgress(nullptr, 2026, &cancel);
    EXPECT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_EQ(r.previous.image, &s.picture);
}

TEST(Pipeline, RectanglesAreClippedToTheImage) {
    Scene s;
    s.request.workX0 = -5;
    s.request.workY1 = 500;
    s.request.updateX1 = 1000;
    Renderer r;
    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_EQ(s.request.workX0, 0);
    EXPECT_EQ(s.request.workY1, 40);
    EXPECT_EQ(s.request.updateX1, 40);

    Scene empty;
    empty.request.updateX1 = empty.request.updateX0;  // nothing to write, still completes
    const std::vector<uint8_t> before = empty.Pixels();
    Renderer r2;
    EXPECT_EQ(r2.Render(empty.request, 0, 100), kDone);
    EXPECT_EQ(empty.Pixels(), before);
}

TEST(Texture, OffsetsWrapInBothDirections) {
    // A whole texture width of offset, either way, lands on the same texels; half of it does not.
    auto grid = [](int offX, int offY) {
        Scene s;
        IMAGE tex;
        HalfWhiteTexture(tex);
        s.request.texture = &tex;
        s.request.TextureColor = 256;
        s.request.TextureScale = 90;
        s.request.TextureOffX = offX;
        s.request.TextureOffY = offY;
        Renderer r;
        EXPECT_EQ(r.Render(s.request, 0, 100), kDone);
        return GridBytes(r.textureGrid);
    };
    const std::vector<uint8_t> base = grid(0, 0);
    EXPECT_EQ(grid(100, 0), base);
    EXPECT_EQ(grid(-100, 0), base);
    EXPECT_EQ(grid(0, -100), base);
    EXPECT_NE(grid(50, 0), base);
}

TEST(Texture, BumpSignAndOpaqueAlpha) {
    auto heights = [](int bump, int colour) {
        Scene s;
        IMAGE tex;
        tex.Create(4, 4, 24);
        tex.Fill24(colour, colour, colour);
        s.request.texture = &tex;
        s.request.TextureBump = bump;
        s.request.TextureWight = 100;  // opaque material: no texture alpha whatever this says
        s.request.preview = 1;         // a preview keeps its heights to look at
        Renderer r;
        EXPECT_EQ(r.Render(s.request, 0, 100), kDone);
        int64_t sum = 0;
        for (int y = 0; y < r.heightGrid.Height(); ++y)
            for (int x = 0; x < r.heightGrid.Width(); ++x) {
                const int32_t h = *r.heightGrid.PixelAs<int32_t>(y, x);
                EXPECT_GE(h, 0);
                sum += h;
                if (r.textureGrid.HasContent()) {
                    EXPECT_EQ(r.textureGrid.Pixel(y, x)[3], 0);
                }
            }
        return sum;
    };
    const int64_t flat = heights(0, 255);
    EXPECT_GT(heights(60, 255), flat);   // a bright texture raises the relief
    EXPECT_LT(heights(-60, 255), flat);  // the inverted bump carves it
    EXPECT_LT(heights(60, 0), flat);     // a dark texture carves too
}

TEST(Shadow, CastDirectionAndSwitches) {
    // Vertical angle 0: the shadow lies exactly under the object (no margin, no blur).
    Scene s;
    s.Shadow(50, 0, 50);
    s.request.angleV[2] = 0;
    s.request.intensity[0] = 0;
    Renderer r;
    ASSERT_EQ(r.Render(s.request, 0, 100), kDone);
    EXPECT_EQ(r.shadowMargin, 0);
    EXPECT_EQ(r.shadowRect.x0, 14);
    EXPECT_EQ(r.shadowRect.x1, 26);
    EXPECT_EQ(*r.shadowImage.Pixel(20, 20), 255);  // 255 * 256 * 256 / 65536
    EXPECT_EQ(*r.shadowImage.Pixel(20, 14), 0);

    // Primary off, secondary on at 45 degrees from angle 0: the shadow moves to the -x side only.
    Scene one;
    one.Shadow(50, 0, 50);
    one.request.angleV[2] = 0;
    one.request.ShadowEnableMain = 0;
    one.request.intensity[1] = Scale256(50);
    one.request.angleH[1] = 0;
    one.request.angleV[1] = 45;
    Renderer r1;
    ASSERT_EQ(r1.Render(one.request, 0, 100), kDone);
    // len = 57 * 50 * 0.002 = 5.7; tan(45 * 3.14/180) = 0.9992; dx = -trunc(5.69) = -5.
    EXPECT_EQ(r1.shadowRect.x0, 9);
    EXPECT_EQ(r1.shadowRect.x1, 21);
    EXPECT_EQ(*r1.shadowImage.Pixel(20, 22), 0);
    EXPECT_GT(*r1.shadowImage.Pixel(20, 12), 0);
    // The pixel left of the object turned dark under the shadow.
    EXPECT_LT(one.picture.Pixel(20, 12)[2], 150);
    EXPECT_GT(*one.mask.Pixel(20, 12), 0);

    // A light near the horizon throws the shadow out of the image; weight 0 or both switches off: none.
    struct Case {
        int weight, angleV, main, sub;
    } none[] = {{50, 89, 1, 1}, {0, 45, 1, 1}, {50, 45, 0, 0}};
    for (const Case& c : none) {
        Scene n;
        n.Shadow(c.weight, 2, 100);
        n.request.angleV[2] = c.angleV;
        n.request.ShadowEnableMain = c.main;
        n.request.ShadowEnableSub = c.sub;
        Renderer rn;
        ASSERT_EQ(rn.Render(n.request, 0, 100), kDone);
        EXPECT_TRUE(rn.shadowRect.Empty()) << c.weight << " " << c.angleV;
        EXPECT_EQ(*n.mask.Pixel(5, 5), 0);
    }
}

}  // namespace
