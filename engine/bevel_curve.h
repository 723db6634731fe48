// The bevel's cross-section: two quarter circles that meet at the bevel position, blended towards the
// straight line by the bevel power. The relief maps distances through it (the editor's profile view
// draws the same shape in floating point).
#pragma once

#include <cmath>
#include <cstdint>

// Height at distance d (0 <= d < length) for a bevel of `length` whose arcs meet at `mid`
// (0 <= mid <= length), blended with the straight line d by `power` percent.
inline int64_t BevelCurveAt(int64_t d, int64_t mid, int64_t length, int64_t power) {
    int64_t v;
    if (d < mid) {
        v = mid - static_cast<int64_t>(std::sqrt(double(mid * mid - d * d)));
    } else {
        const int64_t q = length - mid, e = length - d;
        v = static_cast<int64_t>(std::sqrt(double(q * q - e * e))) + mid;
    }
    return d + (v - d) * power / 100;
}
