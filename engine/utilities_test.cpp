#include "engine/utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace {

// Rows of bytes, row y of the image = rows[y]; 24-bit pixels are three bytes blue, green, red.
using Bytes = std::vector<std::vector<int>>;

void Fill(IMAGE& image, int depth, const Bytes& rows) {
    const int bpp = depth / 8;
    image.Create(static_cast<int>(rows[0].size()) / bpp, static_cast<int>(rows.size()), depth);
    for (int y = 0; y < image.Height(); ++y)
        for (int i = 0; i < int(rows[y].size()); ++i)
            image.Pixel(y, 0)[i] = static_cast<uint8_t>(rows[y][i]);
}

Bytes Read(IMAGE& image) {
    Bytes rows(image.Height());
    for (int y = 0; y < image.Height(); ++y)
        rows[y].assign(image.Pixel(y, 0), image.Pixel(y, 0) + image.Width() * image.BytesPerPixel());
    return rows;
}

std::vector<int> Corners(const Rect& r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

Bytes Uniform(int width, int height, int value) {
    return Bytes(height, std::vector<int>(width, value));
}

// --- Blur -------------------------------------------------------------------------------------------

struct BlurCase {
    const char* name;
    int depth, r, passes;
    Bytes input, expected;
};

TEST(UtilitiesBlur, BoxFilterKeepsOutsideInTheDivisor) {
    const BlurCase cases[] = {
        // Rows [60 90 60] after the horizontal pass, then the same down every column.
        {"3x3 grey", 8, 1, 1, Uniform(3, 3, 90), {{40, 60, 40}, {60, 90, 60}, {40, 60, 40}}},
        // Second pass on the result above: rows [33 46 33] [50 70 50] [33 46 33], then columns.
        {"two passes", 8, 1, 2, Uniform(3, 3, 90), {{27, 38, 27}, {38, 54, 38}, {27, 38, 27}}},
        // r beyond the image: 200 / 11 = 18 across, 36 / 11 = 3 down.
        {"radius beyond image", 8, 5, 1, Uniform(2, 2, 100), {{3, 3}, {3, 3}}},
        // Channels stay apart: (30 / 3, 60 / 3, 90 / 3) across, then divided by 3 again down one row.
        {"24-bit channels", 24, 1, 1, {{30, 60, 90, 0, 0, 0, 0, 0, 0}}, {{3, 6, 10, 3, 6, 10, 0, 0, 0}}},
    };
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(c.name);
        IMAGE image;
        Fill(image, c.depth, c.input);
        EXPECT_EQ(Blur(image, c.r, c.passes), 1);
        EXPECT_EQ(Read(image), c.expected);
    }
}

// Direct sum over the window for every output pixel, pixels outside counting 0.
Bytes ReferenceBlur(Bytes img, int bpp, int r, int passes) {
    const int h = int(img.size()), n = int(img[0].size()), w = n / bpp;
    for (int p = 0; p < passes; ++p) {
        Bytes across = img;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    int sum = 0;
                    for (int j = x - r; j <= x + r; ++j)
                        if (j >= 0 && j < w) sum += img[y][j * bpp + c];
                    across[y][x * bpp + c] = sum / (2 * r + 1);
                }
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int j = y - r; j <= y + r; ++j)
                    if (j >= 0 && j < h) sum += across[j][i];
                img[y][i] = sum / (2 * r + 1);
            }
    }
    return img;
}

TEST(UtilitiesBlur, RunningSumsMatchDirectSums) {
    std::mt19937 random(7);
    for (int depth : {8, 24, 32}) {
        const int bpp = depth / 8;
        Bytes input(7, std::vector<int>(13 * bpp));
        for (auto& row : input)
            for (int& v : row)
                v = int(random() % 256);
        for (int r : {1, 2, 4, 9, 40}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " r " << r);
            IMAGE image;
            Fill(image, depth, input);
            ASSERT_EQ(Blur(image, r, 2), 1);
            EXPECT_EQ(Read(image), ReferenceBlur(input, bpp, r, 2));
        }
    }
}

// Told where the non-zero pixels are, the blur works on them and their reach only, with the same bytes
// as over the whole image: content in the middle, at a corner, and wider than the reach allows.
TEST(UtilitiesBlur, ContentAreaGivesTheWholeImagesBytes) {
    std::mt19937 random(11);
    const Rect contents[] = {{9, 5, 14, 9}, {0, 0, 4, 3}, {3, 2, 27, 15}, {20, 12, 21, 13}};
    for (int depth : {8, 32})
        for (const Rect& content : contents)
            for (int r : {1, 3, 30}) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " r " << r << " content "
                                                << content.x0 << "," << content.y0);
                const int bpp = depth / 8;
                Bytes input(17, std::vector<int>(29 * bpp, 0));
                for (int y = content.y0; y < content.y1; ++y)
                    for (int x = content.x0 * bpp; x < content.x1 * bpp; ++x)
                        input[y][x] = int(random() % 256);
                IMAGE whole, part;
                Fill(whole, depth, input);
                Fill(part, depth, input);
                ASSERT_EQ(Blur(whole, r, 2), 1);
                ASSERT_EQ(Blur(part, r, 2, nullptr, &content), 1);
                EXPECT_EQ(Read(part), Read(whole));
            }
}

TEST(UtilitiesBlur, NothingToDo) {
    IMAGE image;
    EXPECT_EQ(Blur(image, 1, 1), 0);  // no image
    Fill(image, 8, Uniform(3, 3, 90));
    EXPECT_EQ(Blur(image, 0, 1), 0);
    EXPECT_EQ(Blur(image, 1, 0), 0);
    EXPECT_EQ(Read(image), Uniform(3, 3, 90));
}

TEST(UtilitiesBlur, SixteenBitWarnsThenBlursBytes) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(&ui);
    platform::SetDiagnosticsOn(true);
    IMAGE image;
    Fill(image, 16, {{30, 90, 0, 0, 0, 0}});
    EXPECT_EQ(Blur(image, 1, 1), 1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "16bit / IMAGE_Blur");
    EXPECT_EQ(ui.shown[0].caption, "Debug");
    // Each byte on its own: 30 -> 10 -> 3 and 90 -> 30 -> 10 for the first two pixels.
    EXPECT_EQ(Read(image), (Bytes{{3, 10, 3, 10, 0, 0}}));
}

// --- Copying and resampling ---------------------------------------------------------------------

TEST(UtilitiesCopyRect, CopiesFromSourceCornerAndStopsAtSourceEnd) {
    IMAGE source, destination;
    Fill(source, 8, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    Fill(destination, 8, Uniform(4, 3, 0));
    const Rect to{1, 1, 3, 3}, from{0, 1, 1, 2};  // only the source's top-left corner counts
    CopyRect(destination, source, &to, &from);
    EXPECT_EQ(Read(destination), (Bytes{{0, 0, 0, 0}, {0, 4, 5, 0}, {0, 7, 8, 0}}));

    // Four pixels asked for from x = 1 of a 3-pixel source: two copied, the rest untouched.
    Fill(destination, 8, Uniform(4, 1, 0));
    const Rect wide{0, 0, 4, 1}, corner{1, 0, 3, 1};
    CopyRect(destination, source, &wide, &corner);
    EXPECT_EQ(Read(destination), (Bytes{{2, 3, 0, 0}}));
}

TEST(UtilitiesCopyRect, OverlappingCopyWithinOneImage) {
    IMAGE image;
    Fill(image, 8, {{1, 2, 3, 4, 5}});
    const Rect right{1, 0, 5, 1}, left{0, 0, 4, 1};
    CopyRect(image, image, &right, &left);
    EXPECT_EQ(Read(image), (Bytes{{1, 1, 2, 3, 4}}));

    Fill(image, 8, {{1}, {2}, {3}, {4}});
    const Rect upper{0, 1, 1, 4}, lower{0, 0, 1, 3};
    CopyRect(image, image, &upper, &lower);
    EXPECT_EQ(Read(image), (Bytes{{1}, {1}, {2}, {3}}));
}

struct ResampleCase {
    const char* name;
    int depth;
    Bytes source;
    int width, height;
    Rect sourceRect;  // empty = whole image
    Bytes expected;
};

TEST(UtilitiesResample, NearestNeighbour) {
    const ResampleCase cases[] = {
        {"2x2 to 4x4 repeats blocks",
         8,
         {{1, 2}, {3, 4}},
         4,
         4,
         {},
         {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}},
        // sw / dw = 2: pixel x takes 2x + 1.
        {"4 to 2 takes the half step", 8, {{10, 20, 30, 40}}, 2, 1, {}, {{20, 40}}},
        {"source rectangle", 8, {{5, 6, 7, 8}}, 4, 1, {1, 0, 3, 1}, {{6, 6, 7, 7}}},
        {"24-bit 1x1 to 2x2", 24, {{9, 8, 7}}, 2, 2, {}, {{9, 8, 7, 9, 8, 7}, {9, 8, 7, 9, 8, 7}}},
        {"equal sizes copy", 8, {{1, 2}, {3, 4}}, 2, 2, {}, {{1, 2}, {3, 4}}},
    };
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        IMAGE source, destination;
        Fill(source, c.depth, c.source);
        destination.Create(c.width, c.height, c.depth);
        EXPECT_EQ(Resample(destination, source, nullptr, c.sourceRect.Empty() ? nullptr : &c.sourceRect), 1);
        EXPECT_EQ(Read(destination), c.expected);
    }
}

TEST(UtilitiesResample, Refused) {
    IMAGE source, destination, empty;
    Fill(source, 8, {{1, 2}});
    destination.Create(4, 1, 24);
    EXPECT_EQ(Resample(destination, source, nullptr, nullptr), 0);  // different depths
    EXPECT_EQ(Resample(destination, empty, nullptr, nullptr), 0);
    destination.Create(4, 1, 8);
    const Rect outside{5, 0, 9, 1};
    EXPECT_EQ(Resample(destination, source, nullptr, &outside), 0);  // nothing left after clipping
    destination.Create(4, 1, 32);
    Fill(source, 32, {{1, 2, 3, 4}});
    EXPECT_EQ(Resample(destination, source, nullptr, nullptr), 0);  // only 8 and 24 bits are scaled
}

TEST(UtilitiesReduce, EveryPixelIsTheMeanOfTheAreaItCovers) {
    const ResampleCase cases[] = {
        {"2x2 blocks", 8, {{0, 4, 10, 20}, {8, 4, 30, 40}}, 2, 1, {}, {{4, 25}}},
        // 3 to 2: the middle pixel is split half and half; (10 + 20 / 2) / 1.5 and (20 / 2 + 40) / 1.5.
        {"a pixel split between two", 8, {{10, 20, 40}}, 2, 1, {}, {{13, 33}}},
        // A one-pixel line keeps a third of its weight where sampling would keep all or none of it.
        {"a thin line is not dropped", 8, {{0, 255, 0, 0, 0, 0}}, 2, 1, {}, {{85, 0}}},
        {"rounded to nearest", 8, {{1, 2}}, 1, 1, {}, {{2}}},
        {"24-bit channels apart", 24, {{10, 20, 30, 30, 40, 50}}, 1, 1, {}, {{20, 30, 40}}},
        {"one direction only", 8, {{1, 3}, {5, 7}}, 2, 1, {}, {{3, 5}}},
        {"equal sizes copy", 8, {{1, 2}, {3, 4}}, 2, 2, {}, {{1, 2}, {3, 4}}},
        {"a larger destination is resampled", 8, {{1, 2}}, 4, 1, {}, {{1, 1, 2, 2}}},
    };
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        IMAGE source, destination;
        Fill(source, c.depth, c.source);
        destination.Create(c.width, c.height, c.depth);
        EXPECT_EQ(Reduce(destination, source), 1);
        EXPECT_EQ(Read(destination), c.expected);
    }
}

TEST(UtilitiesReduce, KeepsTheMeanOfAnyPictureAndItsRowOrder) {
    // 97 x 61 random bytes onto 13 x 7 (no common factor): the destination's mean is the source's, and
    // a source whose top half is white stays white on top.
    std::mt19937 random(7);
    Bytes rows(61, std::vector<int>(97));
    long sourceSum = 0;
    for (auto& row : rows)
        for (int& v : row)
            sourceSum += v = int(random() % 256);
    IMAGE source, destination;
    Fill(source, 8, rows);
    destination.Create(13, 7, 8);
    ASSERT_EQ(Reduce(destination, source), 1);
    long destinationSum = 0;
    for (const auto& row : Read(destination))
        for (int v : row)
            destinationSum += v;
    EXPECT_NEAR(double(destinationSum) / (13 * 7), double(sourceSum) / (97 * 61), 0.5);

    for (int y = 0; y < 61; ++y)
        for (int& v : rows[y])
            v = y >= 31 ? 255 : 0;  // destination row 6 gathers rows 52.3 .. 61, row 0 rows 0 .. 8.7
    Fill(source, 8, rows);
    ASSERT_EQ(Reduce(destination, source), 1);
    EXPECT_EQ(Read(destination)[6], std::vector<int>(13, 255));
    EXPECT_EQ(Read(destination)[0], std::vector<int>(13, 0));
}

TEST(UtilitiesReduce, RefusesWhatResampleRefuses) {
    IMAGE source, destination, empty;
    Fill(source, 8, {{1, 2}});
    destination.Create(1, 1, 24);
    EXPECT_EQ(Reduce(destination, source), 0);
    EXPECT_EQ(Reduce(destination, empty), 0);
    Fill(source, 32, {{1, 2, 3, 4, 5, 6, 7, 8}});
    destination.Create(1, 1, 32);
    EXPECT_EQ(Reduce(destination, source), 0);
}

TEST(UtilitiesResizeImage, ResamplesAndScalesTheRectangle) {
    IMAGE image;
    Fill(image, 8, {{1, 2}, {3, 4}});
    Rect covering{0, 0, 2, 2};
    ResizeImage(image, 4, 4, &covering);
    EXPECT_EQ(Read(image), (Bytes{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
    EXPECT_EQ(image.Depth(), 8);
    EXPECT_EQ(Corners(covering), (std::vector<int>{0, 0, 4, 4}));

    // 4x4 to 3x2: x scaled by 3 / 4, y by 2 / 4, each truncated.
    Rect inner{1, 1, 3, 3};
    ResizeImage(image, 3, 2, &inner);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(Corners(inner), (std::vector<int>{0, 0, 2, 1}));

    // A rectangle reaching beyond the image still covers it afterwards, instead of growing with it.
    Rect beyond{-1, -1, 3, 3};
    ResizeImage(image, 6, 4, &beyond);
    EXPECT_EQ(Corners(beyond), (std::vector<int>{0, 0, 6, 4}));

    // Unchanged or non-positive sizes leave image and rectangle alone.
    const Bytes before = Read(image);
    for (auto [w, h] : {std::pair{6, 4}, std::pair{0, 5}, std::pair{4, -1}}) {
        Rect rect{1, 0, 2, 1};
        ResizeImage(image, w, h, &rect);
        EXPECT_EQ(Read(image), before);
        EXPECT_EQ(rect.x0, 1);
        EXPECT_EQ(rect.x1, 2);
    }
}

// --- Aspect fit --------------------------------------------------------------------------------------

TEST(UtilitiesFitAspect, LargestCentredRectangle) {
    struct Case {
        Rect rect;
        int w, h;
        Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 400, 100}, 1, 1, {150, 0, 250, 100}},     // wide: height stays
        {{10, 20, 110, 420}, 1, 1, {10, 170, 110, 270}},  // tall: width stays
        {{0, 0, 100, 100}, 16, 9, {0, 22, 100, 78}},      // height 100 x 9 / 16 = 56
        {{0, 0, 300, 200}, 3, 2, {0, 0, 300, 200}},       // already that aspect
        {{0, 0, 1, 5}, 100, 1, {0, 2, 1, 3}},             // height at least 1
        {{0, 0, 400, 100}, 0, 1, {0, 0, 400, 100}},       // not positive: unchanged
        {{5, 5, 5, 9}, 1, 1, {5, 5, 5, 9}},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        FitAspect(r, c.w, c.h);
        EXPECT_EQ(Corners(r), Corners(c.expected))
            << testing::PrintToString(Corners(c.rect)) << " to " << c.w << ":" << c.h;
    }
}

// --- Colour models ------------------------------------------------------------------------------------

int Luma(const ColorRGB& c) {
    return (151 * c.green + 77 * c.red + 28 * c.blue) / 256;
}

TEST(UtilitiesHcy, ToHcyByHand) {
    struct Case {
        ColorRGB rgb;
        int hue, chroma, luma;
    };
    const Case cases[] = {
        {{100, 100, 100}, 218, 0, 100},  // grey: hue 100 / 2 + 168
        {{200, 200, 200}, 16, 0, 200},   // 268 would pass 251: 100 - 84
        {{255, 0, 0}, 0, 255, 76},      {{0, 255, 0}, 84, 255, 150}, {{0, 0, 255}, 168, 255, 27},
        {{255, 0, 128}, 231, 255, 90},  // (0 - 128) x 42 / 255 = -21, plus 252
        {{255, 255, 0}, 42, 255, 227},  // red and green both largest: red decides
    };
    for (const Case& c : cases) {
        const ColorHCY hcy = ToHCY(c.rgb);
        EXPECT_EQ((std::vector<int>{hcy.hue, hcy.chroma, hcy.luma}),
                  (std::vector<int>{c.hue, c.chroma, c.luma}))
            << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
    }
}

TEST(UtilitiesHcy, FromHcyGreyAndClamping) {
    for (int hue : {0, 50, 130, 251}) {
        ColorRGB c;
        EXPECT_EQ(FromHCY(hue, 0, 77, c), 1);
        EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue}), (std::vector<int>{77, 77, 77})) << hue;
    }
    // Pure red: red = 76 + 7518 x 255 / 10752 = 254, green and blue 254 - 255 = -1, clamped.
    ColorRGB red;
    EXPECT_EQ(FromHCY(0, 255, 76, red), 0);
    EXPECT_EQ((std::vector<int>{red.red, red.green, red.blue}), (std::vector<int>{254, 0, 0}));
    // Beyond the hue circle all three are 0.
    ColorRGB beyond{9, 9, 9};
    EXPECT_EQ(FromHCY(252, 100, 100, beyond), 1);
    EXPECT_EQ((std::vector<int>{beyond.red, beyond.green, beyond.blue}), (std::vector<int>{0, 0, 0}));
}

// Unclamped results keep the chroma exactly (largest minus smallest is C in every sector) and the luma up
// to the truncation of t (< 1) and of u (< 151 / 256): it comes out as Y, Y - 1 or Y - 2.
void ExpectKept(const ColorRGB& c, int chroma, int luma) {
    const int max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
    EXPECT_EQ(max - min, chroma);
    EXPECT_LE(Luma(c), luma);
    EXPECT_GE(Luma(c), luma - 2);
}

TEST(UtilitiesHcy, FromHcyKeepsLumaAroundTheCircle) {
    for (int hue = 0; hue < 252; ++hue)
        for (int chroma : {1, 17, 100, 255})
            for (int luma : {0, 60, 128, 200, 255}) {
                SCOPED_TRACE(testing::Message() << hue << " " << chroma << " " << luma);
                ColorRGB c;
                const int unclamped = FromHCY(hue, chroma, luma, c);
                // Mid luma with moderate chroma stays inside 0..255: t is at most 9576 x C / 10752.
                if (luma == 128 && chroma <= 100) {
                    EXPECT_EQ(unclamped, 1);
                }
                if (unclamped) ExpectKept(c, chroma, luma);
            }
}

TEST(UtilitiesHcy, RoundTrip) {
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const ColorRGB in{r, g, b};
                const ColorHCY hcy = ToHCY(in);
                ColorRGB out;
                SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
                if (FromHCY(hcy.hue, hcy.chroma, hcy.luma, out)) ExpectKept(out, hcy.chroma, hcy.luma);
                // The truncated hue (less than one step) moves a channel by at most C x 228 / 10752
                // (5.4), the truncated luma, t and u by less than 2 more; clamping only moves towards
                // the original.
                EXPECT_NEAR(out.red, r, 7);
                EXPECT_NEAR(out.green, g, 7);
                EXPECT_NEAR(out.blue, b, 7);
            }
}

TEST(UtilitiesHsv, ToHsvByHand) {
    struct Case {
        ColorRGB rgb;
        int hue, saturation, value;
    };
    const Case cases[] = {
        {{255, 0, 0}, 0, 255, 255},      {{0, 255, 0}, 84, 255, 255},     {{0, 0, 255}, 168, 255, 255},
        {{255, 0, 255}, 210, 255, 255},  {{10, 200, 200}, 126, 242, 200},  // blue decides a tie with green
        {{255, 128, 0}, 22, 255, 255},  // 42 + trunc(-127 x 42 / 255 = -20.9): each quotient on its own
        {{100, 50, 200}, 182, 191, 200}, {{200, 0, 100}, 231, 255, 200},  // -21 + 252
        {{0, 0, 0}, 168, 0, 0},          {{200, 200, 200}, 16, 0, 200},
    };
    for (const Case& c : cases) {
        const ColorHSV hsv = ToHSV(c.rgb);
        EXPECT_EQ((std::vector<int>{hsv.hue, hsv.saturation, hsv.value}),
                  (std::vector<int>{c.hue, c.saturation, c.value}))
            << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
    }
}

TEST(UtilitiesHsv, FromHsvByHand) {
    struct Case {
        int hue, saturation, value;
        ColorRGB rgb;
    };
    const Case cases[] = {
        {40, 0, 77, {77, 77, 77}},      {0, 255, 255, {255, 0, 0}},      {21, 255, 255, {255, 127, 0}},
        {60, 255, 255, {145, 255, 0}},  {100, 128, 200, {99, 200, 137}},  // lo 99, span 101
        {130, 255, 255, {0, 230, 255}}, {189, 255, 100, {50, 0, 100}},   {251, 255, 255, {255, 0, 6}},
        {252, 255, 255, {1, 2, 3}},  // beyond the last sector: untouched
    };
    for (const Case& c : cases) {
        ColorRGB rgb{1, 2, 3};
        FromHSV(c.hue, c.saturation, c.value, rgb);
        EXPECT_EQ((std::vector<int>{rgb.red, rgb.green, rgb.blue}),
                  (std::vector<int>{c.rgb.red, c.rgb.green, c.rgb.blue}))
            << c.hue << " " << c.saturation << " " << c.value;
    }
}

// --- Angles ------------------------------------------------------------------------------------------

TEST(UtilitiesAngle, TablesAndDirections) {
    const AngleTable& t = Angles();
    EXPECT_EQ(t.cosTable[0], 1.0);
    EXPECT_EQ(t.sinTable[64], 1.0);
    EXPECT_EQ(t.cosTable[128], -1.0);
    EXPECT_EQ(t.sinTable[192], -1.0);
    EXPECT_EQ(t.sinTable[0], 0.0);
    EXPECT_EQ(t.cosTable[64], 0.0);
    EXPECT_EQ(t.sinTable[128], 0.0);
    EXPECT_EQ(t.cosTable[192], 0.0);
    EXPECT_NEAR(t.cosTable[32], 0.70712, 1e-5);  // cos 0.785375
    EXPECT_EQ(t.tanTable[0], 245);               // tan 0.0245430 = 0.0245479
    EXPECT_EQ(t.tanTable[31], 9999);             // tan(pi / 4 - 2.3e-5) = 0.999954

    struct Case {
        int dx, dy, direction;
    };
    const Case cases[] =
        {
            {1, 0, 0},         {1, 1, 32},      {0, 1, 64},       {-1, 1, 96},
            {-1, 0, 128},      {-1, -1, 160},   {0, -1, 192},     {1, -1, 224},
            {0, 0, 0},         {100, 10, 4},  // q 1000: tan 4 steps < 0.1
            {10, 100, 60},     {-100, 10, 124}, {-100, -10, 132}, {100, -10, 252},
            {100, -1, 0},       // 256 wraps to 0
            {10000, 9999, 31},  // q 9999 meets the last threshold
        };
    for (const Case& c : cases)
        EXPECT_EQ(t.Angle256(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

// --- Masks -------------------------------------------------------------------------------------------

TEST(UtilitiesBlendWithMask, BlendsTowardsSourceTruncatingTowardsZero) {
    struct Case {
        int destination, source, a, expected;
    };
    const Case cases[] = {
        {100, 200, 255, 200}, {100, 200, 128, 150},  // 100 + 50.2
        {200, 100, 128, 150},                        // 200 - 50.2 truncates to -50
        {10, 250, 1, 10},     {10, 250, 0, 10},
    };
    const int n = int(std::size(cases));
    Bytes d(1), s(1), m(1);
    for (const Case& c : cases) {
        d[0].insert(d[0].end(), 3, c.destination);
        s[0].insert(s[0].end(), 3, c.source);
        m[0].push_back(c.a);
    }
    IMAGE destination, source, mask;
    Fill(destination, 24, d);
    Fill(source, 24, s);
    Fill(mask, 8, m);
    EXPECT_EQ(BlendWithMask(destination, source, mask, nullptr), 1);
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(destination.Pixel(0, i)[ch], cases[i].expected) << "case " << i;

    // Only inside the rectangle.
    Fill(destination, 24, d);
    const Rect second{1, 0, 2, 1};
    EXPECT_EQ(BlendWithMask(destination, source, mask, &second), 1);
    EXPECT_EQ(destination.Pixel(0, 0)[0], 100);
    EXPECT_EQ(destination.Pixel(0, 1)[0], 150);

    // Missing or mismatched images.
    IMAGE none, small;
    Fill(small, 8, {{255}});
    EXPECT_EQ(BlendWithMask(destination, source, none, nullptr), 0);
    EXPECT_EQ(BlendWithMask(destination, source, small, nullptr), 0);
    EXPECT_EQ(BlendWithMask(destination, mask, mask, nullptr), 0);
}

// Mask pictures: '.' 0, 'o' 200, '#' 255.
Bytes Picture(const std::vector<std::string>& rows) {
    Bytes out;
    for (const std::string& row : rows) {
        out.emplace_back();
        for (char ch : row)
            out.back().push_back(ch == '.' ? 0 : ch == 'o' ? 200 : 255);
    }
    return out;
}

TEST(UtilitiesFillMaskHoles, FillsWhereAllFourNeighboursWereSet) {
    struct Case {
        const char* name;
        std::vector<std::string> input, expected;
        Rect rect;  // empty = whole image
    };
    const Case cases[] = {
        // The hole's own neighbours still see the 0 that was there before the pass.
        {"single hole",
         {"ooooo", "ooooo", "oo.oo", "ooooo", "ooooo"},
         {"#####", "##o##", "#o#o#", "##o##", "#####"},
         {}},
        {"two-pixel hole",
         {"ooooo", "ooooo", "o..oo", "ooooo", "ooooo"},
         {"#####", "#oo##", "o..o#", "#oo##", "#####"},
         {}},
        // Clamping repeats the edge pixel, so a hole on the border sees itself.
        {"hole on the border", {".oo", "ooo", "ooo"}, {".o#", "o##", "###"}, {}},
        {"rectangle",
         {"ooooo", "ooooo", "oo.oo", "ooooo", "ooooo"},
         {"ooooo", "ooooo", "oo#oo", "ooooo", "ooooo"},
         {2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMAGE mask;
        Fill(mask, 8, Picture(c.input));
        EXPECT_EQ(FillMaskHoles(mask, c.rect.Empty() ? nullptr : &c.rect), 1);
        EXPECT_EQ(Read(mask), Picture(c.expected));
    }
}

TEST(UtilitiesFillMaskHoles, RefusesOtherImages) {
    IMAGE none, colour;
    EXPECT_EQ(FillMaskHoles(none, nullptr), 0);
    Fill(colour, 24, {{0, 0, 0}});
    EXPECT_EQ(FillMaskHoles(colour, nullptr), 0);
}

}  // namespace
