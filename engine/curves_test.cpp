#include <gtest/gtest.h>

#include "engine/curves.h"

namespace {

TEST(Curves, SolarizationCurveFallsFrom255To77) {
    uint8_t t[256];
    LogisticCurve(t, 0.01, 1.0, 1.0, 0.3);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[255], 77);  // 0.3 * 255 = 76.5, rounded half up
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(t[i], t[i - 1]);
}

TEST(Curves, LogisticVariants) {
    uint8_t t[256];
    LogisticCurve(t, 0.05, 0.2, 0.0, 1.0);  // the size curve
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
    EXPECT_GT(t[51], 100);  // steepest around the centre (51 = 0.2 * 255)
    EXPECT_LT(t[51], 155);

    LogisticCurve(t, 0.0005, 0.5, 0.0, 1.0);  // flat steepness: a straight line
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[i], i);

    LogisticCurve(t, 0.3, 0.5, 0.4, 0.4);  // equal ends: a constant trunc(102)
    EXPECT_EQ(t[0], 102);
    EXPECT_EQ(t[200], 102);

    uint8_t s[256], inv[256];
    LogisticCurve(s, 0.05, 0.5, 0.0, 1.0);
    LogisticCurve(inv, -0.05, 0.5, 0.0, 1.0);  // the inverse S-curve
    for (int i = 40; i < 216; i += 5)
        EXPECT_NEAR(inv[s[i]], i, 3) << i;  // where the S-curve is not flat
}

TEST(Curves, Gamma) {
    uint8_t t[256];
    GammaCurve(t, 1.0, 0.0, 1.0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[i], i);
    GammaCurve(t, 2.0, 0.0, 1.0);
    EXPECT_EQ(t[128], 64);  // 255 * (128/255)^2 = 64.25
    GammaCurve(t, 2.0, 0.5, 0.5);
    EXPECT_EQ(t[9], 127);
    t[3] = 42;
    GammaCurve(t, -1.0, 0.0, 1.0);  // negative exponent: unchanged
    EXPECT_EQ(t[3], 42);
}

TEST(Curves, SmoothSpreadsAPeak) {
    uint8_t t[256] = {};
    t[128] = 255;
    t[255] = 200;
    SmoothCurve(t, 1);
    // Two passes of a three-point mean: 255 -> 85 at 127..129 -> 85, 56, 28 around the peak.
    EXPECT_EQ(t[128], 85);
    EXPECT_EQ(t[127], 56);
    EXPECT_EQ(t[126], 28);
    EXPECT_EQ(t[255], 200);  // the ends never change
    EXPECT_EQ(t[0], 0);
}

}  // namespace
