#include "rastra/png_filter.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace rastra {
namespace {

// The magnitude of a filtered byte read as a signed number.
inline uint64_t Magnitude(uint8_t v) {
    return v < 128 ? v : 256 - v;
}

inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters `row` with filter `type` (1..4) into out[1..] and returns the sum of magnitudes; one
// instance a filter keeps the inner loop free of the choice.
template <int type>
uint64_t Apply(const uint8_t* row, const uint8_t* up, int n, int bpp, uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    uint8_t* d = out + 1;
    uint64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = up[i];
        const int c = i >= bpp ? up[i - bpp] : 0;
        int predictor = 0;
        if constexpr (type == 1)
            predictor = a;
        else if constexpr (type == 2)
            predictor = b;
        else if constexpr (type == 3)
            predictor = (a + b) / 2;
        else
            predictor = Paeth(a, b, c);
        d[i] = static_cast<uint8_t>(row[i] - predictor);
        sum += Magnitude(d[i]);
    }
    return sum;
}

}  // namespace

unsigned FilterSet(bool palette, int width, int height) {
    constexpr unsigned kNone = 1, kSub = 2, kUp = 4, kAverage = 8, kPaeth = 16;
    if (palette) return kNone;
    unsigned filters = kNone | kSub | kUp | kAverage | kPaeth;
    if (height == 1) filters &= ~(kUp | kAverage | kPaeth);
    if (width == 1) filters &= ~(kSub | kAverage | kPaeth);
    return filters;
}

void FilterRow(const uint8_t* row, const uint8_t* previous, int rowBytes, int bpp, unsigned filters,
               uint8_t* out, uint8_t* scratch) {
    out[0] = 0;
    std::memcpy(out + 1, row, size_t(rowBytes));
    if (filters == 1) return;
    uint64_t best = 0;
    for (int i = 0; i < rowBytes; ++i)
        best += Magnitude(row[i]);
    // The best candidate so far sits in `out`; a better one swaps places with it.
    uint8_t* bestRow = out;
    uint8_t* tryRow = scratch;
    using Filter = uint64_t (*)(const uint8_t*, const uint8_t*, int, int, uint8_t*);
    const Filter candidates[] = {Apply<1>, Apply<2>, Apply<3>, Apply<4>};
    for (int type = 1; type <= 4; ++type) {
        if ((filters & (1u << type)) == 0) continue;
        const uint64_t sum = candidates[type - 1](row, previous, rowBytes, bpp, tryRow);
        if (sum < best) {
            best = sum;
            std::swap(bestRow, tryRow);
        }
    }
    if (bestRow != out) std::memcpy(out, bestRow, size_t(rowBytes) + 1);
}

}  // namespace rastra
