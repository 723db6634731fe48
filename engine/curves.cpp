/*
 * Builds 256-entry byte lookup tables: two curve shapes scaled to the range low..high (given as
 * fractions of 255), a smoothing pass over an existing table, and the identity. Each computed
 * entry goes through ClampByte.
 */
#include "engine/curves.h"

#include <cmath>

namespace {
// NaN fails v > 0, so it maps to 0 like any value at or below zero.
uint8_t ClampByte(double v) {
    return static_cast<uint8_t>(!(v > 0) ? 0 : v > 255 ? 255 : v);
}
}  // namespace

void LogisticCurve(uint8_t table[256], double k, double c, double low, double high) {
    const double Y0 = 255.0 * low, Y1 = 255.0 * high, X = 255.0 * c;
    if (Y0 == Y1) {
        for (int i = 0; i < 256; ++i)
            table[i] = ClampByte(std::trunc(Y0));
        return;
    }
    if (std::fabs(k) < 0.001) {
        for (int i = 0; i < 256; ++i)
            table[i] = ClampByte(std::trunc(i * (Y1 - Y0) / 255.0 + Y0));
        return;
    }
    const double K = std::fabs(k);
    auto f = [&](double x) { return (Y1 - Y0) / (1.0 + std::exp(K * (X - x))); };
    const double f0 = f(0.0);
    // N rescales the sigmoid so entry 0 lands exactly on Y0 and entry 255 on Y1. With low 1.0 and
    // high 0.3 the table falls from 255 to 76.5, which is stored as 77.
    const double N = (Y1 - Y0) / (f(255.0) - f0);
    for (int i = 0; i < 256; ++i) {
        double value;
        if (k > 0) {
            value = (f(i) - f0) * N + Y0;
        } else {
            // A negative steepness inverts the rising curve by solving for the x at which it
            // reaches i. When q <= 0, i lies outside that curve's range, so the entry saturates on
            // the matching side of the centre.
            double q = (Y1 - Y0) / ((i - Y0) / N + f0) - 1.0;
            if (q <= 0)
                value = i < X ? 0.0 : 255.0;
            else
                value = X - std::log(q) / K;
        }
        // Round half up, then clamp.
        double floorV = std::floor(value);
        value = (value - floorV < 0.5) ? floorV : floorV + 1.0;
        table[i] = ClampByte(value);
    }
}

void GammaCurve(uint8_t table[256], double g, double low, double high) {
    if (g < 0) return;
    const double lo = 255.0 * low, hi = 255.0 * high;
    if (lo == hi) {
        for (int i = 0; i < 256; ++i)
            table[i] = ClampByte(std::trunc(lo));
        return;
    }
    // Entry i is lo + (hi - lo) * (i / 255)^g, truncated; with g = 2, entry 128 gives 64.25 and is
    // stored as 64.
    const double top = std::pow(255.0, g);
    for (int i = 0; i < 256; ++i)
        table[i] = ClampByte(std::trunc(lo + (hi - lo) * std::pow(double(i), g) / top));
}

void SmoothCurve(uint8_t table[256], int n) {
    double a[256], b[256];
    for (int i = 0; i < 256; ++i)
        a[i] = b[i] = table[i];
    // Each iteration runs two three-point means, each reading only the buffer the other wrote, and
    // entries 0 and 255 never change. A lone 255 at 128 ends as 85, 56 and 28 at 128, 127 and 126.
    for (int it = 0; it < n; ++it) {
        for (int i = 1; i < 255; ++i)
            b[i] = (a[i - 1] + a[i] + a[i + 1]) / 3.0;
        for (int i = 1; i < 255; ++i)
            a[i] = (b[i - 1] + b[i] + b[i + 1]) / 3.0;
    }
    for (int i = 1; i < 255; ++i)
        table[i] = static_cast<uint8_t>(a[i]);
}

void IdentityCurve(uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
}
