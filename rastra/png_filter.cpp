#include "rastra/png_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rastra {
namespace {

// The magnitude of a filtered byte read as a signed number: the smaller of v and 256 - v, which
// compilers turn into one unsigned minimum for many bytes at once.
inline uint32_t Magnitude(uint8_t v) {
    return std::min(v, static_cast<uint8_t>(-v));
}

// Sums in blocks small enough for 32-bit lanes (a block adds at most 65536 x 128).
uint64_t SumOfMagnitudes(const uint8_t* d, int n) {
    uint64_t sum = 0;
    for (int start = 0; start < n; start += 65536) {
        const int end = std::min(n, start + 65536);
        uint32_t block = 0;
        for (int i = start; i < end; ++i)
            block += Magnitude(d[i]);
        sum += block;
    }
    return sum;
}

// In 16-bit lanes (every term lies within +-510), eight or more bytes a step.
inline uint8_t Paeth(int16_t a, int16_t b, int16_t c) {
    const int16_t p = static_cast<int16_t>(b - c), q = static_cast<int16_t>(a - c);
    const int16_t pa = static_cast<int16_t>(p < 0 ? -p : p), pb = static_cast<int16_t>(q < 0 ? -q : q);
    const int16_t pc = static_cast<int16_t>(p + q < 0 ? -(p + q) : p + q);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

template <int type>
inline uint8_t Predict(int a, int b, int c) {
    if constexpr (type == 1)
        return static_cast<uint8_t>(a);
    else if constexpr (type == 2)
        return static_cast<uint8_t>(b);
    else if constexpr (type == 3)
        return static_cast<uint8_t>((a + b) / 2);
    else
        return Paeth(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c));
}

// Filters `row` with filter `type` (1..4) into out[1..] and returns the sum of magnitudes; one
// instance a filter keeps the inner loop free of the choice. The first pixel has no left neighbours
// and is done apart, so that the loop over the rest has no branches and is vectorised.
template <int type>
uint64_t Apply(const uint8_t* __restrict row, const uint8_t* __restrict up, int n, int bpp,
               uint8_t* __restrict out) {
    out[0] = static_cast<uint8_t>(type);
    uint8_t* d = out + 1;
    const int lead = std::min(n, bpp);
    for (int i = 0; i < lead; ++i)
        d[i] = static_cast<uint8_t>(row[i] - Predict<type>(0, up[i], 0));
    for (int i = lead; i < n; ++i)
        d[i] = static_cast<uint8_t>(row[i] - Predict<type>(row[i - bpp], up[i], up[i - bpp]));
    return SumOfMagnitudes(d, n);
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
    uint64_t best = SumOfMagnitudes(row, rowBytes);
    // No filter gives less than nothing: a row of zeros (a transparent one) stays unfiltered.
    if (best == 0) return;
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
