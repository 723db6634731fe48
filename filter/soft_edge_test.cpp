// Soft edges end to end: black bold text on a transparent layer, run through the entry point
// the way a host runs it, keeps clean anti-aliased edges. The reference is the same text shaded on an
// opaque four-plane layer through a selection, where the module writes the rendered colour as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "filter/render_driver.h"
#include "host/diagnostics.h"
#include "host/host_session.h"
#include "host/style_descriptor.h"
#include "platform/ui_services.h"
#include "tools/objects.h"

extern "C" void ENTRYPOINT(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

namespace {

// The default style with the given "KEY=VALUE" settings, as the command line builds it.
StyleParameters StyleFromSettings(const std::vector<std::string>& settings) {
    StyleSources sources;
    sources.settings = settings;
    StyleParameters style;
    Diagnostics diagnostics;
    std::string error;
    EXPECT_EQ(BuildStyle(sources, style, diagnostics, error), kExitDone) << error;
    return style;
}

constexpr int kWidth = 120, kHeight = 48;

// The text layer: black where the text is, `hidden` where it is fully transparent.
HostPicture TextLayer(uint8_t hidden) {
    const uint8_t black[3] = {0, 0, 0}, under[3] = {hidden, hidden, hidden};
    const objects::Layer layer =
        objects::Draw(objects::BoldTextObject(kWidth, kHeight), kWidth, kHeight, black, under);
    HostPicture p;
    p.width = kWidth;
    p.height = kHeight;
    p.planes = 4;
    p.transparency = true;
    p.pixels = layer.rgba;
    return p;
}

// The same text as a selection over an opaque black layer whose fourth plane is not transparency.
HostPicture SelectionReference(const HostPicture& layer) {
    HostPicture p = layer;
    p.transparency = false;
    p.selection.resize(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* px = p.Pixel(x, y);
            p.selection[std::size_t(y) * kWidth + x] = px[3];
            px[0] = px[1] = px[2] = 0;
            px[3] = 255;
        }
    return p;
}

int Brightness(const uint8_t* px) {
    return px[0] + px[1] + px[2];
}

class SoftEdge : public testing::TestWithParam<int> {
  protected:
    void Shade(HostPicture& picture, const DescriptorItems& style) {
        HostSession session(ENTRYPOINT);
        session.SetPicture(&picture);
        ASSERT_TRUE(session.SetDescriptor(style, kPiPlaySilent));
        ASSERT_EQ(session.Run(), 0);
    }

    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
};

// Three looks, over every field's default: the defaults themselves (red, both shadows), a rounded
// gold-like bevel with a long soft shadow, and a straight bevel lit from the side without shadows.
DescriptorItems Style(int which) {
    std::vector<std::string> settings;
    if (which == 1)
        settings = {"ColorR=216", "ColorG=166",    "ColorB=52",      "Height=70",  "Specular=70",
                    "Light0=25",  "ShadowDist=20", "ShadowWight=60", "ShadowDif=3"};
    if (which == 2)
        settings = {"Length=20",         "BevelPow=0", "AngleV2=60", "ShadowEnableMain=0",
                    "ShadowEnableSub=0", "ColorR=90",  "ColorG=160", "ColorB=230"};
    return StyleDescriptor(StyleFromSettings(settings));
}

TEST_P(SoftEdge, NoEdgePixelIsDarkerThanTheShadingExplains) {
    for (uint8_t hidden : {uint8_t(0), uint8_t(255)}) {
        SCOPED_TRACE(hidden ? "white hidden under the transparent pixels" : "black hidden");
        const HostPicture original = TextLayer(hidden);
        HostPicture layer = original;
        HostPicture reference = SelectionReference(original);
        Shade(layer, Style(GetParam()));
        Shade(reference, Style(GetParam()));

        int edges = 0;
        for (int y = 1; y < kHeight - 1; ++y)
            for (int x = 1; x < kWidth - 1; ++x) {
                const int t = original.Pixel(x, y)[3];
                if (t == 0 || t == 255) continue;
                // How much darker the pixel is than the darkest of its fully covered neighbours, in the
                // layer and in the reference.
                int layerDrop = -1, referenceDrop = -1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (original.Pixel(x + dx, y + dy)[3] != 255) continue;
                        const int l = Brightness(layer.Pixel(x + dx, y + dy)) - Brightness(layer.Pixel(x, y));
                        const int r =
                            Brightness(reference.Pixel(x + dx, y + dy)) - Brightness(reference.Pixel(x, y));
                        layerDrop = layerDrop < 0 ? l : std::min(layerDrop, l);
                        referenceDrop = referenceDrop < 0 ? r : std::min(referenceDrop, r);
                    }
                if (layerDrop < 0) continue;
                ++edges;
                EXPECT_LE(layerDrop, std::max(referenceDrop, 0) + 3)
                    << "edge pixel (" << x << ", " << y << ") with transparency " << t;
            }
        EXPECT_GT(edges, 100) << "the text has a soft edge to look at";
    }
}

TEST_P(SoftEdge, ShadowOverTransparentPixelsIsBlackWhateverTheyHide) {
    const HostPicture original = TextLayer(255);
    HostPicture layer = original;
    Shade(layer, Style(GetParam()));
    int shadowed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* px = layer.Pixel(x, y);
            if (original.Pixel(x, y)[3] != 0 || px[3] == 0) continue;
            ++shadowed;
            EXPECT_EQ(Brightness(px), 0) << "shadow pixel (" << x << ", " << y << ")";
        }
    // The third look casts no shadow: nothing outside the text changes.
    if (GetParam() == 2)
        EXPECT_EQ(shadowed, 0);
    else
        EXPECT_GT(shadowed, 50);
}

INSTANTIATE_TEST_SUITE_P(Looks, SoftEdge, testing::Values(0, 1, 2));

// Refraction samples the picture beside the pixel it shades, also beyond the object's edge: what the
// transparent pixels hide must never show through the material.
TEST(HiddenColours, RefractionNeverShowsWhatTransparentPixelsHide) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    const StyleParameters style =
        StyleFromSettings({"ColorW=60", "Reflect=80", "Height=80", "ColorR=200", "ColorG=230", "ColorB=250"});
    std::vector<uint8_t> results[2];
    int k = 0;
    for (uint8_t hidden : {uint8_t(0), uint8_t(255)}) {
        HostPicture layer = TextLayer(hidden);
        for (std::size_t i = 0; i + 4 <= layer.pixels.size(); i += 4)
            if (layer.pixels[i + 3] == 0) layer.pixels[i + 1] = 0;  // magenta when hidden is 255
        HostSession session(ENTRYPOINT);
        session.SetPicture(&layer);
        ASSERT_TRUE(session.SetDescriptor(StyleDescriptor(style), kPiPlaySilent));
        ASSERT_EQ(session.Run(), 0);
        // Pixels that stay fully transparent keep what they hid; compare the visible ones.
        for (std::size_t i = 0; i + 4 <= layer.pixels.size(); i += 4)
            if (layer.pixels[i + 3] == 0) layer.pixels[i] = layer.pixels[i + 1] = layer.pixels[i + 2] = 0;
        results[k++] = layer.pixels;
    }
    EXPECT_TRUE(results[0] == results[1]);
}

// A host that hands over one picture of 6 x 4 pixels with four planes in one strip.
std::vector<uint8_t> hostPixels;
std::vector<uint8_t> hostSelection;
FilterRecord* hostRecord = nullptr;

PiError DeliverWholePicture() {
    hostRecord->inData = hostPixels.data();
    hostRecord->inRowBytes = 6 * 4;
    hostRecord->maskData = hostSelection.empty() ? nullptr : hostSelection.data();
    hostRecord->maskRowBytes = 6;
    return kPiNoError;
}

TEST(HiddenColours, ReadingALayerWhoseTransparencyIsTheObjectFillsWhatItHides) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    for (bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "with a selection" : "the layer's transparency");
        // A covered pixel of (90, 60, 30) at (1, 1); everything else transparent and white.
        hostPixels.assign(6 * 4 * 4, 255);
        for (std::size_t i = 3; i < hostPixels.size(); i += 4)
            hostPixels[i] = 0;
        uint8_t* covered = hostPixels.data() + (1 * 6 + 1) * 4;
        covered[0] = 90, covered[1] = 60, covered[2] = 30, covered[3] = 128;
        hostSelection.assign(selection ? 6 * 4 : 0, 255);
        FilterRecord record{};
        record.filterRect = {0, 0, 6, 4};
        record.planes = 4;
        record.inLoPlane = 0;
        record.inHiPlane = 3;
        record.inTransparencyMask = 1;
        record.haveMask = selection ? 1 : 0;
        record.advanceState = DeliverWholePicture;
        hostRecord = &record;
        Application app{SHEENOVA_BIN_DIR};
        int globals = 0;
        ASSERT_EQ(app.Open(&globals, RunHost{{0, 0, 6, 4}, nullptr}), 1);
        ASSERT_EQ(ReadHostImage(app, record, 4), kPiNoError);
        EXPECT_EQ(app.objectIsTransparency, !selection);
        EXPECT_FALSE(app.wholeImage);
        // Buffer rows are bottom-up: picture row 3 is buffer row 0.
        const uint8_t* far = app.colour->Pixel(0, 5);
        EXPECT_EQ(int(far[2]), selection ? 255 : 90) << "red of a transparent pixel far from the object";
        EXPECT_EQ(int(far[0]), selection ? 255 : 30);
        EXPECT_EQ(int(app.colour->Pixel(2, 1)[1]), 60) << "the covered pixel itself";
        // Under a selection the layer's own transparency is kept for the preview.
        EXPECT_EQ(app.layerAlpha.HasContent(), selection);
        if (selection) {
            EXPECT_EQ(int(app.layerAlpha.Pixel(2, 1)[0]), 128);
        }
        app.Close();
    }
}


// The hidden-colour fill written the plain way: each pixel of each sweep tries its four neighbours one
// after the other and takes a strictly nearer one.
void PlainChamferFill(IMAGE& colour, IMAGE& mask) {
    const int w = colour.Width(), h = colour.Height();
    std::vector<int> d(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[std::size_t(y) * w + x] = *mask.Pixel(y, x) ? 0 : 65535;
    auto take = [&](int x, int y, int xn, int yn, int cost) {
        if (xn < 0 || xn >= w || yn < 0 || yn >= h) return;
        int& here = d[std::size_t(y) * w + x];
        const int candidate = d[std::size_t(yn) * w + xn] + cost;
        if (candidate >= here) return;
        here = candidate;
        std::memcpy(colour.Pixel(y, x), colour.Pixel(yn, xn), 3);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (d[std::size_t(y) * w + x] != 0) {
                take(x, y, x - 1, y, 3);
                take(x, y, x - 1, y - 1, 4);
                take(x, y, x, y - 1, 3);
                take(x, y, x + 1, y - 1, 4);
            }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            if (d[std::size_t(y) * w + x] != 0) {
                take(x, y, x + 1, y, 3);
                take(x, y, x + 1, y + 1, 4);
                take(x, y, x, y + 1, 3);
                take(x, y, x - 1, y + 1, 4);
            }
}
TEST(HiddenColours, TransparentPixelsTakeTheNearestVisibleColour) {
    // One row of five pixels, two of them covered: (10, 20, 30) at x = 0 and (200, 150, 100) at x = 4.
    IMAGE colour, mask;
    colour.Create(5, 2, 24);
    mask.Create(5, 2, 8);
    colour.Fill24(255, 0, 255);
    mask.Fill(0);
    auto set = [&](int x, int y, int r, int g, int b) {
        uint8_t* p = colour.Pixel(y, x);
        p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
        *mask.Pixel(y, x) = 200;
    };
    set(0, 0, 10, 20, 30);
    set(4, 1, 200, 150, 100);
    FillHiddenColours(colour, mask);
    auto red = [&](int x, int y) { return int(colour.Pixel(y, x)[2]); };
    EXPECT_EQ(red(0, 0), 10);
    EXPECT_EQ(red(1, 0), 10);
    EXPECT_EQ(red(0, 1), 10);
    EXPECT_EQ(red(3, 1), 200);
    EXPECT_EQ(red(4, 0), 200);
    EXPECT_EQ(colour.Pixel(1, 3)[0], 100) << "blue comes along";
    EXPECT_EQ(*mask.Pixel(0, 1), 0) << "the mask stays as it was";

    // Nothing covered, or everything: nothing changes.
    IMAGE none, noMask;
    none.Create(3, 3, 24);
    noMask.Create(3, 3, 8);
    none.Fill24(1, 2, 3);
    noMask.Fill(0);
    FillHiddenColours(none, noMask);
    EXPECT_EQ(none.Pixel(1, 1)[2], 1);
    noMask.Fill(255);
    FillHiddenColours(none, noMask);
    EXPECT_EQ(none.Pixel(2, 2)[0], 3);

    // On 2 and 7 threads, on a picture wide enough for several blocks a row, every pixel comes out as
    // on one: scattered covered pixels of varied colours, and ties between equally near ones.
    auto scattered = [](IMAGE& c, IMAGE& m) {
        c.Create(613, 211, 24);
        m.Create(613, 211, 8);
        for (int y = 0; y < 211; ++y)
            for (int x = 0; x < 613; ++x) {
                uint8_t* p = c.Pixel(y, x);
                p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 13), p[2] = uint8_t(x ^ y);
                *m.Pixel(y, x) = (x * 31 + y * 17) % 97 == 0 || (x / 40 + y / 30) % 7 == 0 ? 255 : 0;
            }
    };
    IMAGE serial, serialMask;
    scattered(serial, serialMask);
    FillHiddenColours(serial, serialMask);
    IMAGE plain, plainMask;
    scattered(plain, plainMask);
    PlainChamferFill(plain, plainMask);
    EXPECT_EQ(std::memcmp(plain.Lock(), serial.Lock(), std::size_t(serial.TotalBytes())), 0)
        << "the fill is the plain sweep, pixel by pixel, ties to the first candidate";
    for (int threads : {2, 7}) {
        IMAGE shared, sharedMask;
        scattered(shared, sharedMask);
        WorkerPool workers(threads);
        FillHiddenColours(shared, sharedMask, &workers);
        EXPECT_EQ(std::memcmp(shared.Lock(), serial.Lock(), std::size_t(serial.TotalBytes())), 0) << threads;
    }
}

}  // namespace
