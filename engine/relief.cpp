// Relief: the object's coverage becomes a height field in 1/256 pixel.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/bevel_curve.h"
#include "engine/renderer.h"
#include "engine/wavefront.h"

namespace {

constexpr int32_t kDiagonalStep = 362;    // trunc(256 * sqrt 2)
constexpr int32_t kMaxDistance = 640000;  // 2500 pixels
// Columns of the smoothing's vertical pass that one worker takes together (whole cache lines).
constexpr int kSumColumns = 512;

// Exact unsigned 32-bit division by a divisor fixed for a whole pass: the 64-bit reciprocal
// ceil(2^64 / d) gives the true quotient for every 32-bit numerator.
class Divider {
  public:
    explicit Divider(uint32_t d) : magic_(UINT64_MAX / d + 1) {}
    uint32_t operator()(uint32_t n) const { return static_cast<uint32_t>((__uint128_t(magic_) * n) >> 64); }

  private:
    uint64_t magic_;
};

// Division of window sums by the window: through the reciprocal while a window of distances sums inside
// 32 bits (every radius a smoothing in 0..100 gives), else by plain 64-bit division.
class WindowDivider {
  public:
    explicit WindowDivider(uint64_t window)
        : window_(window),
          fast_(window <= UINT32_MAX / kMaxDistance),
          reciprocal_(fast_ ? uint32_t(window) : 1) {}
    uint64_t operator()(uint64_t n) const { return fast_ ? reciprocal_(uint32_t(n)) : n / window_; }

  private:
    uint64_t window_;
    bool fast_;
    Divider reciprocal_;
};

// The refinement of a distance along the edge between the straight neighbours a (in the row) and d
// (in the row before) and the diagonal one b: four steps of a bisection, each candidate lowering c.
inline void Refine(int32_t a, int32_t b, int32_t d, const int32_t* T, int32_t& c) {
    int32_t mval, lowVal;
    const int32_t highStart = d + 256;
    if (a + 256 < d + 256) {
        mval = a;
        lowVal = a + 256;
    } else {
        mval = d;
        lowVal = d + 256;
    }
    int32_t highVal = highStart;
    int32_t lo = 0, hi = 256;
    const int32_t e = b - mval;
    for (int it = 0; it < 4; ++it) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t f = T[mid] + (e * mid) / 256 + mval;
        c = std::min(c, f);
        if (lowVal < highVal) {
            hi = mid;
            highVal = f;
        } else {
            lo = mid;
            lowVal = f;
        }
    }
}

}  // namespace

const int32_t* DistanceStepTable() {
    static const auto table = [] {
        static int32_t t[257];
        for (int i = 0; i <= 256; ++i) {
            double f = i / 256.0;
            t[i] = static_cast<int32_t>(256.0 * std::sqrt(1.0 + f * f));
        }
        return t;
    }();
    return table;
}

int Renderer::DistanceTransform(const RenderRequest& r, int start, int end) {
    stageCode = kStageDistance;
    const int w = r.workX1 - r.workX0, h = r.workY1 - r.workY0;
    EnsureGrids(w, h, r.preview != 0);
    // A preview keeps its distances apart for reuse; a final render computes them in the height grid,
    // which the smoothing and the profile then turn into heights in place.
    IMAGE& distances = r.preview ? distanceGrid : heightGrid;
    const int W = w + 2 * kGridMargin, H = h + 2 * kGridMargin;
    const int rowInts = distances.Stride() / 4;

    // Initial values: coverage scaled to 256 inside the work rectangle, 0 in the margin.
    Rows(0, H, false, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            int32_t* row = distances.RowsAs<int32_t>(j, 0, 0);
            std::fill(row, row + W, 0);
            if (j < kGridMargin || j >= h + kGridMargin) continue;
            const uint8_t* m = r.mask->Rows(r.workY0 + j - kGridMargin, 0, r.workX0);
            for (int i = 0; i < w; ++i)
                row[i + kGridMargin] = m[i] * 256 / 255;
        }
    });

    stageCode = kStageDistanceSweep;
    monitor.Begin(start, end, 4 * h - 4);
    const int32_t* T = DistanceStepTable();
    struct Sweep {
        int sx, sy;
    };
    const Sweep sweeps[4] = {{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}};
    // Cells k0 .. k1 - 1 (in sweep order) of the sweep's row n. A cell reads only the cell before it in
    // its row and the row before it, so any order that finishes those first gives the same values.
    auto sweepRow = [&](int s, int n, int k0, int k1, int32_t& found) {
        const int sx = sweeps[s].sx, sy = sweeps[s].sy;
        const bool first = s == 0, last = s == 3;
        const int iStart = sx > 0 ? 11 : w + 9;
        const int jStart = sy > 0 ? 11 : h + 9;
        const int j = jStart + n * sy;
        int32_t* row = distances.RowsAs<int32_t>(j, 1, 0);
        const int32_t* back = row - sy * rowInts;  // the row one step back in y
        for (int k = k0, i = iStart + k0 * sx; k < k1; ++k, i += sx) {
            const int32_t v = row[i];
            if (v < 256) continue;
            int32_t c = first ? INT_MAX : v;
            const int32_t a = row[i - sx], b = back[i - sx], d = back[i];
            c = std::min(c, a + 256);
            c = std::min(c, b + kDiagonalStep);
            c = std::min(c, d + 256);
            // Refine along the edge between the straight and the diagonal neighbour. No step of it finds
            // less than 256 + min(a, b, d) (T is at least 256, the slope term at least min(0, b - mval)),
            // so a cell already there skips it.
            if (c > 256 + std::min(std::min(a, d), b)) Refine(a, b, d, T, c);
            c = std::min(c, kMaxDistance);
            row[i] = c;
            if (last) found = std::max(found, c);
        }
    };
    // The largest distance of the last sweep, from whichever thread computes each part of it.
    std::atomic<int32_t> largest{0};
    for (int s = 0; s < 4; ++s) {
        const bool done = RunWavefront(workers, monitor, h - 1, w - 1, 0, [&](int n, int k0, int k1) {
            int32_t found = 0;
            sweepRow(s, n, k0, k1, found);
            for (int32_t seen = largest.load();
                 found > seen && !largest.compare_exchange_weak(seen, found);) {
            }
        });
        if (!done) return kCancelled;
    }
    M0 = std::max(largest.load(), 1);
    return kDone;
}

int Renderer::SmoothDistances(const RenderRequest& r, int start, int end) {
    stageCode = kStageSmoothing;
    // A preview's heights start as a copy of the distances, which it keeps for reuse. A final render's
    // distances are in the height grid already (see DistanceTransform): it keeps of them just the
    // melt's band and smooths them in place.
    const int W = heightGrid.Width(), H = heightGrid.Height();
    if (r.preview) {
        const std::size_t rowBytes = std::size_t(W) * 4;
        Rows(0, H, false, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                std::memcpy(heightGrid.Rows(y, 0, 0), distanceGrid.Rows(y, 0, 0), rowBytes);
        });
    } else if (const int64_t t = MeltReach(r); t > 0) {
        MarkMeltBand(heightGrid, t);
    } else {
        meltBand.Destroy();
    }
    const int64_t rad = std::max<int64_t>(1, int64_t(r.Smooth) * M0 / 128000);
    const WindowDivider divide(uint64_t(2 * rad + 1));

    // Both passes work in place. The vertical pass keeps the rows it has overwritten but still
    // subtracts (the last rad + 1) in a ring, a row of it per grid row modulo its size.
    const int ringRows = int(std::min<int64_t>(rad + 1, H));
    columnSums.Resize(W, false);
    ringRowsStore.Resize(std::size_t(ringRows) * W, false);
    uint64_t* colsum = columnSums.As<uint64_t>();
    uint32_t* ring = ringRowsStore.As<uint32_t>();
    monitor.Begin(start, end, 4 * H);
    int32_t largest = 0;
    for (int iteration = 0; iteration < 2; ++iteration) {
        // Horizontal: each row on its own, from a copy of it.
        const bool done = Rows(0, H, true, [&](int first, int last) {
            std::vector<uint32_t> in(static_cast<std::size_t>(W));
            for (int y = first; y < last; ++y) {
                uint32_t* out = heightGrid.RowsAs<uint32_t>(y, 0, 0);
                std::copy(out, out + W, in.begin());
                uint64_t S = 0;
                for (int x = 0; x <= rad && x < W; ++x)
                    S += in[x];
                for (int x = 0; x < W; ++x) {
                    out[x] = static_cast<uint32_t>(divide(S));
                    if (x - rad >= 0) S -= in[x - rad];
                    if (x + rad + 1 < W) S += in[x + rad + 1];
                }
            }
        });
        if (!done) return kCancelled;
        // Vertical: a running sum for every column of [x0, x1); one step of the monitor per row when
        // `stepRows`.
        const bool last = iteration == 1;
        auto vertical = [&](int x0, int x1, bool stepRows, int32_t& found) {
            std::fill(colsum + x0, colsum + x1, uint64_t(0));
            for (int y = 0; y <= rad && y < H; ++y) {
                const uint32_t* in = heightGrid.RowsAs<uint32_t>(y, 0, 0);
                for (int x = x0; x < x1; ++x)
                    colsum[x] += in[x];
            }
            for (int y = 0; y < H; ++y) {
                int32_t* out = heightGrid.RowsAs<int32_t>(y, 0, 0);
                uint32_t* kept = ring + std::size_t(y % ringRows) * W;
                for (int x = x0; x < x1; ++x) {
                    kept[x] = uint32_t(out[x]);
                    out[x] = static_cast<int32_t>(divide(colsum[x]));
                }
                if (last)
                    for (int x = x0; x < x1; ++x)
                        found = std::max(found, out[x]);
                if (y - rad >= 0) {
                    const uint32_t* sub = ring + std::size_t((y - rad) % ringRows) * W;
                    for (int x = x0; x < x1; ++x)
                        colsum[x] -= sub[x];
                }
                if (y + rad + 1 < H) {
                    const uint32_t* add = heightGrid.RowsAs<uint32_t>(int(y + rad + 1), 0, 0);
                    for (int x = x0; x < x1; ++x)
                        colsum[x] += add[x];
                }
                if (stepRows && !monitor.Continue()) return false;
            }
            return true;
        };
        bool columnsDone;
        if (workers.Threads() > 1) {
            // Columns are independent of each other: the workers take bands of them, and the monitor
            // makes its row steps as the columns are done.
            std::mutex largestLock;
            const int bands = (W + kSumColumns - 1) / kSumColumns;
            columnsDone = workers.Run(0, bands, monitor, H, [&](int first, int end) {
                int32_t found = 0;
                vertical(first * kSumColumns, std::min(W, end * kSumColumns), false, found);
                const std::lock_guard<std::mutex> lock(largestLock);
                largest = std::max(largest, found);
            });
        } else {
            columnsDone = vertical(0, W, true, largest);
        }
        if (!columnsDone) return kCancelled;
    }
    M = std::max(largest, 1);
    return kDone;
}

int Renderer::BevelProfile(const RenderRequest& r, int start, int end) {
    stageCode = kStageProfile;
    // Bounds that keep the table a sane size and every height inside 32 bits; the size curve is
    // indexed by the bevel position.
    const int64_t length = std::min<int64_t>(r.Length, 1000);
    const int64_t pos = std::clamp<int64_t>(r.BevelPos, 0, 100);
    const int64_t pow = std::clamp<int64_t>(r.BevelPow, -10000, 10000);
    L = static_cast<int32_t>(std::max<int64_t>(1, length * M / 100));

    const int64_t A = int64_t(r.diagonal) * pos / 10;
    const int64_t B = pos * L / 100;
    const int64_t k = sizeCurve[pos * 255 / 100];
    const int64_t p = std::min<int64_t>(A + k * (B - A) / 255, L);

    profileTable.Resize(std::size_t(L) + 10, false);
    int32_t* P = profileTable.As<int32_t>();
    for (int64_t d = 0; d < L; ++d)
        P[d] = static_cast<int32_t>(BevelCurveAt(d, p, L, pow));
    P[L] = L;
    if (r.BevelRvs)
        for (int32_t d = 0; d <= L; ++d)
            P[d] = L - P[d];
    builtL = L;

    stageCode = kStageProfileMap;
    const int W = heightGrid.Width(), H = heightGrid.Height();
    monitor.Begin(start, end, H);
    const bool done = Rows(0, H, true, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int32_t* row = heightGrid.RowsAs<int32_t>(y, 0, 0);
            for (int x = 0; x < W; ++x) {
                const int32_t t = row[x];
                if (t != 0) row[x] = P[std::min(t, L)];
            }
        }
    });
    return done ? kDone : kCancelled;
}

int32_t Renderer::ProfileAt(int64_t t) {
    // The store beyond the computed entries is zero-filled; never read past it.
    if (t < 0 || t >= int64_t(profileTable.Capacity())) return 0;
    return profileTable.As<int32_t>()[t];
}

int64_t Renderer::MeltReach(const RenderRequest& r) const {
    const int64_t base = std::clamp<int64_t>(r.Base, 0, 100);
    const int64_t A = int64_t(r.diagonal) * base / 10;
    const int64_t B = int64_t(M0) * base / 100;
    if (A < B) return A + sizeCurve[base * 255 / 100] * (B - A) / 255;
    return A;
}

void Renderer::MarkMeltBand(IMAGE& distances, int64_t t) {
    const int W = distances.Width(), H = distances.Height();
    meltBand.Create(W, H, 8);
    Rows(0, H, false, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            const int32_t* dist = distances.RowsAs<int32_t>(j, 0, 0);
            uint8_t* band = meltBand.Rows(j, 0, 0);
            for (int i = 0; i < W; ++i)
                band[i] = dist[i] < t;
        }
    });
}

void Renderer::MeltEdge(const RenderRequest& r) {
    stageCode = kStageMelt;
    const int64_t t = MeltReach(r);
    if (t == 0) return;
    // A final render has only the band of its distances left (see SmoothDistances).
    const bool banded = !r.preview;
    if (banded && !meltBand.HasContent()) return;  // no smoothing ran to make the band
    const int64_t h1 = std::max<int64_t>(256, ProfileAt(L < 256 ? L : 256));
    const int W = heightGrid.Width(), H = heightGrid.Height();
    Rows(kGridMargin, H - kGridMargin, false, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            const int32_t* dist = banded ? nullptr : distanceGrid.RowsAs<int32_t>(j, 0, 0);
            const uint8_t* band = banded ? meltBand.Rows(j, 0, 0) : nullptr;
            const int32_t* height = heightGrid.RowsAs<int32_t>(j, 0, 0);
            uint8_t* m = r.mask->Rows(r.workY0 + j - kGridMargin, 0, r.workX0);
            for (int i = kGridMargin; i <= W - kGridMargin - 1; ++i) {
                uint8_t& coverage = m[i - kGridMargin];
                const int64_t hv = height[i];
                const bool inBand = banded ? band[i] != 0 : dist[i] < t;
                if (coverage != 0 && inBand && hv < h1)
                    coverage = static_cast<uint8_t>(std::max<int64_t>(0, hv * 256 / h1));
            }
        }
    });
}
