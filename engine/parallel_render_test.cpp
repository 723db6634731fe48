// Renders on 2 and 7 threads give the bytes of the single-threaded render, and the thread that called the
// render posts the same progress; a cancel stops a threaded render, which touches nothing afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/render_fixture.h"
#include "engine/renderer.h"

namespace {

// Records what the render posts, and on which thread.
struct Sink : ProgressSink {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<int> posted;
    bool onCaller = true;
    int cancel = 0;
    std::function<void()> onPump;
    void Post(int, int value) override {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        posted.push_back(value);
    }
    void PumpMessages(int) override {
        if (onPump) onPump();
    }
};

std::vector<uint8_t> Bytes(IMAGE& image) {
    if (!image.HasContent()) return {};
    const uint8_t* p = image.Lock();
    return std::vector<uint8_t>(p, p + image.TotalBytes());
}

// A picture with a colour gradient and an anti-aliased object: a disc joined to a bar.
struct Object : RenderFixture {
    IMAGE texture, environment;

    Object(int width, int height) : RenderFixture(width, height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = picture.Pixel(y, x);
                p[0] = uint8_t(3 * x + y), p[1] = uint8_t(5 * y), p[2] = uint8_t(x * y);
                const double disc =
                    std::min(width, height) * 0.3 - std::hypot(x + 0.5 - width * 0.4, y + 0.5 - height * 0.5);
                const double bar =
                    std::min(height * 0.12 - std::abs(y + 0.5 - height * 0.55), width * 0.85 - x);
                *mask.Pixel(y, x) = uint8_t(std::clamp(std::max(disc, bar) + 0.5, 0.0, 1.0) * 255.0 + 0.5);
            }
        Pattern(texture, 13, 11, 7);
        Pattern(environment, 23, 17, 3);
        RenderRequest& r = request;
        r.workX0 = 2, r.workY0 = 3, r.workX1 = width - 1, r.workY1 = height - 2;
        r.diagonal = int(std::hypot(width, height));
        r.Height = 70;
        r.BevelPos = 20;
        r.Smooth = 30;
        r.ColorR = 200, r.ColorG = 120, r.ColorB = 40;
        r.Specular = 50;
        r.intensity[0] = Scale256(15);
        r.intensity[1] = Scale256(40);
        r.intensity[2] = Scale256(90);
        r.angleH[1] = 30, r.angleV[1] = 40;
        r.angleH[2] = 135, r.angleV[2] = 45;
    }
    static void Pattern(IMAGE& image, int w, int h, int seed) {
        image.Create(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.Pixel(y, x);
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t((x * 37 + y * 91 + c * 53) * seed % 256);
            }
    }
};

// Everything a render leaves behind: picture, mask, the renderer's grids and its largest heights.
std::vector<std::vector<uint8_t>> Results(Object& o, Renderer& r) {
    const int32_t largest[] = {r.M0, r.M, r.L};
    const uint8_t* l = reinterpret_cast<const uint8_t*>(largest);
    return {Bytes(o.picture),      Bytes(o.mask),        Bytes(r.heightGrid),
            Bytes(r.distanceGrid), Bytes(r.textureGrid), Bytes(r.environmentGrid),
            Bytes(r.shadowImage),  Bytes(r.sourceCopy),  std::vector<uint8_t>(l, l + sizeof largest)};
}

TEST(ParallelRender, EveryThreadCountGivesTheBytesAndProgressOfOneThread) {
    struct Case {
        const char* name;
        std::function<void(Object&)> set;
    } cases[] = {
        {"opaque, two lights", [](Object&) {}},
        {"texture colour, bump and alpha on a see-through material",
         [](Object& o) {
             RenderRequest& r = o.request;
             r.texture = &o.texture;
             r.TextureColor = Scale256(60), r.TextureBump = 40, r.TextureWight = 70, r.TextureScale = 60;
             r.TextureHue = 20, r.TextureCroma = 10;
             r.opacity = Scale256(50);
         }},
        {"environment with its colour adjusted",
         [](Object& o) {
             RenderRequest& r = o.request;
             r.environment = &o.environment;
             r.ForeGroundWight = Scale256(45), r.ForeGroundScale = 30, r.ForeGroundHue = ScaleHue(40);
             r.ForeGroundContrast = 20;
         }},
        {"see-through with refraction",
         [](Object& o) { o.request.opacity = Scale256(30), o.request.Reflect = 60, o.request.Through = 1; }},
        {"melted edge and both shadows, blurred",
         [](Object& o) {
             RenderRequest& r = o.request;
             r.Base = 12;
             r.shadowWeight = Scale256(70), r.ShadowDif = 40, r.ShadowDist = 30;
             r.ShadowEnableMain = r.ShadowEnableSub = 1;
         }},
        {"everything, on a part of the picture",
         [](Object& o) {
             RenderRequest& r = o.request;
             r.texture = &o.texture;
             r.TextureColor = Scale256(40), r.TextureBump = -30, r.TextureWight = -50;
             r.environment = &o.environment;
             r.ForeGroundWight = Scale256(30);
             r.opacity = Scale256(60), r.Reflect = 20;
             r.Base = 8, r.BevelRvs = 1, r.Solarization = 90, r.GammaG = 40;
             r.shadowWeight = Scale256(50), r.ShadowDif = 20, r.ShadowDist = 50;
             r.ShadowEnableMain = r.ShadowEnableSub = 1;
             r.updateX0 = 11, r.updateY0 = 7, r.updateX1 = 390, r.updateY1 = 61;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> expected[2];
        std::vector<int> expectedPosts;
        for (int threads : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            // Odd sizes: bands end anywhere; wide enough for a block of every thread in the distance
            // sweeps.
            Object o(483, 97);
            c.set(o);
            Renderer r(threads);
            Sink sink;
            r.SetProgress(&sink, 2026, &sink.cancel);
            // A render of the document, then a preview that reuses its relief after a colour change.
            const std::vector<uint8_t> picture = Bytes(o.picture), mask = Bytes(o.mask);
            RenderRequest first = o.request;
            ASSERT_EQ(r.Render(first, 0, 100), kDone);
            const auto rendered = Results(o, r);
            std::memcpy(o.picture.Lock(), picture.data(), picture.size());
            std::memcpy(o.mask.Lock(), mask.data(), mask.size());
            RenderRequest second = o.request;
            second.preview = 1;
            second.ColorB = 250;
            ASSERT_EQ(r.Render(second, 0, 100), kDone);
            const auto previewed = Results(o, r);
            EXPECT_TRUE(sink.onCaller);
            if (threads == 1) {
                expected[0] = rendered;
                expected[1] = previewed;
                expectedPosts = sink.posted;
                continue;
            }
            for (std::size_t i = 0; i < rendered.size(); ++i) {
                EXPECT_TRUE(rendered[i] == expected[0][i]) << "result " << i;
                EXPECT_TRUE(previewed[i] == expected[1][i]) << "preview result " << i;
            }
            EXPECT_EQ(sink.posted, expectedPosts);
        }
    }
}

TEST(ParallelRender, ACancelFromAnotherThreadStopsAThreadedRender) {
    // The cancel button is pressed on another thread; the render's thread sees it when it pumps.
    Object o(900, 700);
    o.request.shadowWeight = Scale256(70), o.request.ShadowDif = 10, o.request.ShadowDist = 30;
    o.request.ShadowEnableMain = 1;
    Renderer r(2);
    Sink sink;
    std::atomic<bool> pressed{false};
    std::atomic<int> lastPosted{0};
    sink.onPump = [&] {
        lastPosted = sink.posted.empty() ? 0 : sink.posted.back();
        // From 10 % on, the pump waits for the press, however late the other thread comes to it.
        while (lastPosted >= 10 && !pressed)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (pressed) sink.cancel = 1;
    };
    r.SetProgress(&sink, 2026, &sink.cancel);
    std::thread button([&] {
        while (lastPosted < 10)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        pressed = true;
    });
    RenderRequest request = o.request;
    const int result = r.Render(request, 0, 100);
    button.join();
    EXPECT_EQ(result, kCancelled);
    EXPECT_LT(sink.posted.back(), 100);
    EXPECT_EQ(r.previous.image, nullptr);
    // Nothing writes into the picture after the render returned.
    const std::vector<uint8_t> after = Bytes(o.picture);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Bytes(o.picture) == after);

    // The same renderer completes the next render, as one thread renders it.
    Object fresh(900, 700), serial(900, 700);
    for (Object* p : {&fresh, &serial})
        p->request.shadowWeight = o.request.shadowWeight, p->request.ShadowDif = 10,
        p->request.ShadowDist = 30, p->request.ShadowEnableMain = 1;
    r.SetProgress(nullptr, 2026, nullptr);
    ASSERT_EQ(r.Render(fresh.request, 0, 100), kDone);
    Renderer one(1);
    ASSERT_EQ(one.Render(serial.request, 0, 100), kDone);
    EXPECT_TRUE(Bytes(fresh.picture) == Bytes(serial.picture));
}

TEST(ParallelRender, ARenderAskedForFromAPumpedMessageIsRefused) {
    // While the document renders on the workers, a pumped message asks the same renderer for a preview
    // of another picture: refused, and the document comes out as it would alone.
    Object o(300, 200), alone(300, 200), other(120, 90);
    Renderer r(2);
    Sink sink;
    int nested = 0;
    sink.onPump = [&] {
        if (nested != 0) return;
        RenderRequest preview = other.request;
        preview.preview = 1;
        nested = r.Render(preview, 0, 100);
    };
    r.SetProgress(&sink, 2026, &sink.cancel);
    ASSERT_EQ(r.Render(o.request, 0, 100), kDone);
    EXPECT_EQ(nested, kCancelled);
    EXPECT_FALSE(r.Rendering());
    Renderer one(1);
    ASSERT_EQ(one.Render(alone.request, 0, 100), kDone);
    EXPECT_TRUE(Bytes(o.picture) == Bytes(alone.picture));
}

TEST(ParallelRender, APreviewAfterACancelledRenderReusesNothingItLeftHalfDone) {
    // A preview, then a render of the same picture cancelled half-way through a stage, then the preview
    // again: it must look as a fresh renderer's preview.
    // Cancelled `after` steps past the first step that posted `from`.
    struct Case {
        const char* name;
        void (*set)(RenderRequest&);
        int from, after;
    } cases[] = {
        {"cancelled in the smoothing", [](RenderRequest& r) { r.Base = 10; }, 3, 100},
        {"cancelled while the shadow darkens the see-through copy",
         [](RenderRequest& r) {
             r.opacity = Scale256(50);
             r.shadowWeight = Scale256(70), r.ShadowDif = 3, r.ShadowDist = 30, r.ShadowEnableMain = 1;
         },
         62, 50},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            Object o(200, 150), fresh(200, 150);
            c.set(o.request);
            c.set(fresh.request);
            const std::vector<uint8_t> picture = Bytes(o.picture), mask = Bytes(o.mask);
            auto restore = [&] {
                std::memcpy(o.picture.Lock(), picture.data(), picture.size());
                std::memcpy(o.mask.Lock(), mask.data(), mask.size());
            };
            Renderer r(threads);
            RenderRequest preview = o.request;
            preview.preview = 1;
            ASSERT_EQ(r.Render(preview, 0, 100), kDone);
            restore();

            Sink sink;
            int steps = -1;
            sink.onPump = [&] {
                if (steps < 0 && !sink.posted.empty() && sink.posted.back() >= c.from) steps = 0;
                if (steps >= 0 && steps++ == c.after) sink.cancel = 1;
            };
            r.SetProgress(&sink, 2026, &sink.cancel);
            RenderRequest document = o.request;
            ASSERT_EQ(r.Render(document, 0, 100), kCancelled);
            r.SetProgress(nullptr, 2026, nullptr);
            restore();

            preview = o.request;
            preview.preview = 1;
            ASSERT_EQ(r.Render(preview, 0, 100), kDone);
            Renderer one(1);
            RenderRequest expected = fresh.request;
            expected.preview = 1;
            ASSERT_EQ(one.Render(expected, 0, 100), kDone);
            EXPECT_TRUE(Bytes(o.picture) == Bytes(fresh.picture));
            EXPECT_TRUE(Bytes(o.mask) == Bytes(fresh.mask));
        }
    }
}

}  // namespace
