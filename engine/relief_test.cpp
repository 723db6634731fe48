#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render_fixture.h"
#include "engine/renderer.h"

namespace {

// Grid cell of mask pixel (x, y) when the work rectangle starts at 0, 0.
int32_t Cell(IMAGE& grid, int x, int y) {
    return *grid.PixelAs<int32_t>(y + kGridMargin, x + kGridMargin);
}

// Where the transform left the distances: a preview keeps them apart, a final render has them in the
// height grid.
IMAGE& Distances(Renderer& r) {
    return r.distanceGrid.HasContent() ? r.distanceGrid : r.heightGrid;
}

TEST(Relief, DistanceStepTable) {
    const int32_t* T = DistanceStepTable();
    EXPECT_EQ(T[0], 256);
    EXPECT_EQ(T[128], 286);  // 256 * sqrt(1.25) = 286.2
    EXPECT_EQ(T[192], 320);  // 256 * 1.25
    EXPECT_EQ(T[256], 362);
}

TEST(Relief, FullSquareGrowsFromItsEdges) {
    // A fully covered 3 x 3 square: the first row and column keep 256 and act as an edge, the zero
    // margin bounds the others, so only the centre is two pixels in.
    RenderFixture f(3, 3);
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Cell(Distances(r), x, y), x == 1 && y == 1 ? 512 : 256) << x << "," << y;
    EXPECT_EQ(Cell(Distances(r), -1, 1), 0);
    EXPECT_EQ(r.M0, 512);
}

TEST(Relief, PartialCoverageGivesSubPixelDistance) {
    // A half-covered ring around one full pixel: the centre is one pixel beyond a 128/256 edge.
    RenderFixture f(3, 3, {128, 128, 128, 128, 255, 128, 128, 128, 128});
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    EXPECT_EQ(Cell(Distances(r), 1, 1), 384);
    EXPECT_EQ(Cell(Distances(r), 0, 0), 128);
    EXPECT_EQ(r.M0, 384);
}

TEST(Relief, WithoutFullPixelsDistancesStayAtCoverage) {
    RenderFixture f(4, 2, {10, 128, 254, 200, 0, 100, 50, 1});
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    EXPECT_EQ(Cell(Distances(r), 1, 0), 128);  // 128 * 256 / 255 = 128.5
    EXPECT_EQ(Cell(Distances(r), 2, 0), 254);
    EXPECT_EQ(Cell(Distances(r), 3, 1), 1);
    EXPECT_EQ(r.M0, 1);
}

// The four sweeps as plainly as they can be written (every cell refined, one thread): the engine's
// transform, which skips refinements that cannot lower a cell and runs as a wavefront, must give the
// same distances on soft, irregular shapes.
std::vector<int32_t> PlainDistances(const std::vector<uint8_t>& coverage, int w, int h) {
    const int W = w + 2 * kGridMargin, H = h + 2 * kGridMargin;
    std::vector<int32_t> g(size_t(W) * H, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g[size_t(y + kGridMargin) * W + x + kGridMargin] = coverage[size_t(y) * w + x] * 256 / 255;
    const int32_t* T = DistanceStepTable();
    const int sweeps[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int s = 0; s < 4; ++s) {
        const int sx = sweeps[s][0], sy = sweeps[s][1];
        for (int n = 0; n < h - 1; ++n) {
            const int j = (sy > 0 ? 11 : h + 9) + n * sy;
            for (int k = 0; k < w - 1; ++k) {
                const int i = (sx > 0 ? 11 : w + 9) + k * sx;
                int32_t& cell = g[size_t(j) * W + i];
                if (cell < 256) continue;
                const int32_t a = g[size_t(j) * W + i - sx], b = g[size_t(j - sy) * W + i - sx],
                              d = g[size_t(j - sy) * W + i];
                int32_t c = std::min({s == 0 ? INT32_MAX : cell, a + 256, b + 362, d + 256});
                const int32_t mval = a + 256 < d + 256 ? a : d;
                int32_t lowVal = mval + 256, highVal = d + 256, lo = 0, hi = 256;
                for (int it = 0; it < 4; ++it) {
                    const int32_t mid = (lo + hi) / 2;
                    const int32_t f = T[mid] + ((b - mval) * mid) / 256 + mval;
                    c = std::min(c, f);
                    if (lowVal < highVal) {
                        hi = mid;
                        highVal = f;
                    } else {
                        lo = mid;
                        lowVal = f;
                    }
                }
                cell = std::min(c, 640000);
            }
        }
    }
    return g;
}

TEST(Relief, DistancesEqualThePlainSweepsOnSoftShapes) {
    const struct {
        int w, h, threads;
        unsigned seed;
    } cases[] = {{37, 23, 1, 1}, {64, 48, 1, 2}, {64, 48, 3, 3}, {101, 31, 2, 4}};
    for (const auto& c : cases) {
        // Overlapping soft discs and bars of random sizes: coverage from 0 to 255 along every edge.
        std::vector<uint8_t> coverage(size_t(c.w) * c.h, 0);
        unsigned state = c.seed;
        auto next = [&](int n) { return int((state = state * 1103515245u + 12345u) >> 16) % n; };
        for (int shape = 0; shape < 6; ++shape) {
            const int cx = next(c.w), cy = next(c.h), r = 2 + next(std::max(3, c.w / 3));
            const bool bar = shape % 3 == 2;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const double e =
                        bar ? std::abs(y - cy) * 1.0 - r / 3.0 : std::hypot(x - cx, (y - cy) * 1.3) - r;
                    const int v = int(std::clamp(128.0 - e * 96.0, 0.0, 255.0));
                    uint8_t& m = coverage[size_t(y) * c.w + x];
                    m = uint8_t(std::max<int>(m, v));
                }
        }
        RenderFixture f(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                *f.mask.Pixel(y, x) = coverage[size_t(y) * c.w + x];
        const std::vector<int32_t> expected = PlainDistances(coverage, c.w, c.h);
        const int W = c.w + 2 * kGridMargin;
        int refined = 0;
        f.request.preview = int(c.seed % 2);  // both places the distances go to
        Renderer r(c.threads);
        ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
        for (int y = 0; y < c.h + 2 * kGridMargin; ++y)
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(*Distances(r).PixelAs<int32_t>(y, x), expected[size_t(y) * W + x])
                    << c.w << "x" << c.h << " at " << x << "," << y;
                refined += expected[size_t(y) * W + x] % 256 != 0 && expected[size_t(y) * W + x] > 256;
            }
        EXPECT_GT(refined, c.w * c.h / 10) << c.w << "x" << c.h;  // many inner cells off the straight steps
    }
}

// Two passes of a 3 x 3 box (integer division per pass, zeros beyond the grid), computed
// independently of the engine on the distances of the full 3 x 3 square.
TEST(Relief, SmoothZeroStillSmoothsWithRadiusOne) {
    RenderFixture f(3, 3);
    f.request.Smooth = 0;
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    ASSERT_EQ(r.SmoothDistances(f.request, 3, 4), kDone);
    const int W = 23;
    std::vector<int64_t> g(W * W, 0), t(W * W, 0);
    for (int y = 10; y <= 12; ++y)
        for (int x = 10; x <= 12; ++x)
            g[y * W + x] = (x == 11 && y == 11) ? 512 : 256;
    for (int it = 0; it < 2; ++it) {
        for (int y = 0; y < W; ++y)
            for (int x = 0; x < W; ++x) {
                int64_t s = 0;
                for (int k = -1; k <= 1; ++k)
                    if (x + k >= 0 && x + k < W) s += g[y * W + x + k];
                t[y * W + x] = s / 3;
            }
        for (int y = 0; y < W; ++y)
            for (int x = 0; x < W; ++x) {
                int64_t s = 0;
                for (int k = -1; k <= 1; ++k)
                    if (y + k >= 0 && y + k < W) s += t[(y + k) * W + x];
                g[y * W + x] = s / 3;
            }
    }
    int64_t largest = 0;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(*r.heightGrid.PixelAs<int32_t>(y, x), g[y * W + x]) << x << "," << y;
            largest = std::max(largest, g[y * W + x]);
        }
    EXPECT_EQ(r.M, largest);
    EXPECT_EQ(g[11 * W + 11], 182);
}

// Runs the profile over a grid whose height cells hold the distances listed, with M fixed.
struct ProfileCase {
    int bevelPos, bevelPow, reverse;
    int distance, expected;
};

TEST(Relief, BevelProfileValues) {
    // L = M = 1000; D = 100. BevelPos 0 puts the control point at the edge (p = 0): a quarter circle
    // sqrt(L^2 - (L - d)^2). BevelPos 50 gives A = B = 500, so p = 500 whatever the size curve says.
    const ProfileCase cases[] = {
        {0, 100, 0, 200, 600},    // sqrt(1000^2 - 800^2)
        {0, 50, 0, 200, 400},     // halfway between the ramp and the circle
        {0, 0, 0, 200, 200},      // straight ramp
        {0, 0, 0, 5000, 1000},    // beyond L: the flat top
        {0, 100, 1, 200, 400},    // reversed: L - P[d]
        {0, 100, 1, 0, 0},        // cells at 0 stay 0, also reversed
        {50, 100, 0, 100, 11},    // 500 - trunc(sqrt(500^2 - 100^2))
        {50, 100, 0, 800, 958},   // trunc(sqrt(500^2 - 200^2)) + 500
        {0, 100, 0, 1000, 1000},  // P[L] = L
    };
    for (const ProfileCase& c : cases) {
        RenderFixture f(3, 3);
        f.request.BevelPos = c.bevelPos;
        f.request.BevelPow = c.bevelPow;
        f.request.BevelRvs = c.reverse;
        Renderer r;
        ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
        *r.heightGrid.PixelAs<int32_t>(11, 11) = c.distance;
        r.M = 1000;
        ASSERT_EQ(r.BevelProfile(f.request, 4, 5), kDone);
        EXPECT_EQ(r.L, 1000);
        EXPECT_EQ(*r.heightGrid.PixelAs<int32_t>(11, 11), c.expected)
            << "pos " << c.bevelPos << " pow " << c.bevelPow << " rvs " << c.reverse << " d " << c.distance;
    }
}

TEST(Relief, MeltMakesTheEdgeBandPartlyTransparent) {
    // Distances: 256 around the centre's 512. Base 30 with D 100 melts everything closer than 300/256 px.
    // As a preview melts: through the distance grid it keeps (a final render's band is made by the
    // smoothing; the Pipeline tests compare the two).
    RenderFixture f(3, 3);
    f.request.Base = 30;
    f.request.BevelPow = 0;
    f.request.preview = 1;
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    r.M = 1000;
    ASSERT_EQ(r.BevelProfile(f.request, 4, 5), kDone);  // straight ramp: P[256] = 256
    *r.heightGrid.PixelAs<int32_t>(10, 10) = 128;
    *r.heightGrid.PixelAs<int32_t>(10, 11) = 300;  // as high as the profile one pixel in: kept
    *f.mask.Pixel(2, 2) = 0;                       // outside the object: kept
    r.MeltEdge(f.request);
    EXPECT_EQ(*f.mask.Pixel(0, 0), 128);  // 128 * 256 / 256
    EXPECT_EQ(*f.mask.Pixel(0, 1), 255);
    EXPECT_EQ(*f.mask.Pixel(1, 1), 255);  // distance 512 is beyond the band
    EXPECT_EQ(*f.mask.Pixel(2, 2), 0);

    RenderFixture untouched(3, 3);
    untouched.request.Base = 0;
    untouched.request.preview = 1;
    Renderer r0;
    ASSERT_EQ(r0.DistanceTransform(untouched.request, 0, 3), kDone);
    r0.MeltEdge(untouched.request);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(*untouched.mask.Pixel(y, x), 255);
}

TEST(Relief, ValuesOutsideTheirRangesStayDefined) {
    RenderFixture f(8, 8);
    f.request.Smooth = 2000000000;
    f.request.Length = -5;
    f.request.BevelPos = 1000;
    f.request.BevelPow = -2000000000;
    f.request.Base = 1 << 30;
    Renderer r;
    ASSERT_EQ(r.DistanceTransform(f.request, 0, 3), kDone);
    ASSERT_EQ(r.SmoothDistances(f.request, 3, 4), kDone);
    ASSERT_EQ(r.BevelProfile(f.request, 4, 5), kDone);
    r.MeltEdge(f.request);
    EXPECT_GE(r.L, 1);
}

}  // namespace
