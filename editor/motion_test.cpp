#include "editor/motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace editor {
namespace {

constexpr MotionLocks kNoLocks{};
constexpr int kFrameRate2 = 0;  // the Setting dialog's first "Frame rate" item, "2"

struct FakePalettes : MotionPalettes {
    std::vector<std::string> paths;
    int Count(bool) const override { return static_cast<int>(paths.size()); }
    std::string Path(bool, int index) const override { return paths.at(index); }
};

StyleParameters SomeStyle() {
    StyleParameters s;
    s.Length = 40, s.Height = 50, s.BevelPos = 50, s.BevelPow = 100;
    s.ColorR = 10, s.ColorG = 20, s.ColorB = 30, s.ColorH = 7, s.ColorS = 8, s.ColorV = 9;
    s.AngleH[kLightSecondary] = 100, s.AngleV[kLightSecondary] = 45;
    s.AngleH[kLightPrimary] = 355, s.AngleV[kLightPrimary] = 50;
    s.BevelRvs = 1, s.Through = 0;
    std::strcpy(s.PathTexture, "wood.png");
    return s;
}

TEST(MotionTest, AFixedSeedGivesTheHandWorkedTargetAndTruncatedSteps) {
    // Seed 12345: the first draws, worked out from state x 1566083941 + 1 (mod 2^32).
    MotionMemory memory;
    Motion motion(memory);
    motion.Start(12345, kFrameRate2);
    EXPECT_EQ(motion.Frames(), 2);
    StyleParameters live = SomeStyle();
    const StyleParameters before = live;
    EXPECT_TRUE(motion.Tick(live, kNoLocks, nullptr));
    const StyleParameters& b = motion.Target();
    EXPECT_EQ(b.Length, 58);
    EXPECT_EQ(b.Height, 89);
    EXPECT_EQ(b.Base, 80);
    EXPECT_EQ(b.BevelPos, 33);
    EXPECT_EQ(b.BevelPow, 48);
    EXPECT_EQ(b.Smooth, 42);
    EXPECT_EQ(b.ColorR, 180);
    EXPECT_EQ(b.ColorG, 233);
    EXPECT_EQ(b.ColorB, 190);
    EXPECT_EQ(b.Specular, 14);
    EXPECT_EQ(b.GammaB, 86);
    EXPECT_EQ(b.TextureThv, 229);
    EXPECT_EQ(b.TextureOffX, 54);
    EXPECT_EQ(b.TextureBump, -67);
    EXPECT_EQ(b.TextureContrast, -58);
    // A keyframe shows the start itself; the drawn fields have not moved yet.
    EXPECT_EQ(live.Length, before.Length);
    EXPECT_EQ(motion.Shown(), before);

    // Half way: A + (B - A) x 1 / 2, truncated toward zero (-67 / 2 = -33).
    EXPECT_FALSE(motion.Tick(live, kNoLocks, nullptr));
    EXPECT_EQ(live.Length, 40 + (58 - 40) / 2);
    EXPECT_EQ(live.ColorR, 10 + (180 - 10) / 2);
    EXPECT_EQ(live.TextureBump, -33);
    // Lighting moves every tick; fields motion does not draw stay.
    EXPECT_EQ(live.Light[kLightPrimary], 100);
    EXPECT_EQ(live.AngleH[kLightPrimary], (355 + 5 + 5) % 360);
    EXPECT_EQ(live.AngleH[kLightSecondary], 120);
    EXPECT_EQ(live.BevelRvs, 1);
    EXPECT_EQ(live.ColorH, 7);
    EXPECT_STREQ(live.PathTexture, "wood.png");
    // With the frame rate "2" every other tick is a keyframe.
    EXPECT_TRUE(motion.Tick(live, kNoLocks, nullptr));
    EXPECT_FALSE(motion.Tick(live, kNoLocks, nullptr));
    EXPECT_EQ(memory.keyframes, 2);
}

TEST(MotionTest, FramesPerTransitionFollowTheFrameRateItems) {
    EXPECT_EQ(Motion::FramesFor(0), 2);
    EXPECT_EQ(Motion::FramesFor(3), 16);
    EXPECT_EQ(Motion::FramesFor(6), 128);
    EXPECT_EQ(Motion::FramesFor(-5), 1);
}

TEST(MotionTest, OnlyTheUnlockedShapeGroupMoves) {
    MotionMemory memory;
    Motion motion(memory);
    motion.Start(99, kFrameRate2);
    FakePalettes palettes;
    palettes.paths = {"", "a.png", "b.png"};
    const MotionLocks locks{false, true, true, true, true};
    StyleParameters live = SomeStyle();
    const StyleParameters before = live;
    bool shapeMoved = false;
    for (int tick = 0; tick < 40; ++tick) {
        motion.Tick(live, locks, &palettes);
        StyleParameters rest = live;
        rest.Length = before.Length, rest.Height = before.Height, rest.Base = before.Base;
        rest.BevelPos = before.BevelPos, rest.BevelPow = before.BevelPow, rest.Smooth = before.Smooth;
        ASSERT_EQ(rest, before) << "tick " << tick;
        shapeMoved = shapeMoved || live.Length != before.Length;
    }
    EXPECT_TRUE(shapeMoved);
}

TEST(MotionTest, AVerticalAngleBouncesAndItsStepOutlivesTheRun) {
    MotionMemory memory;
    Motion motion(memory);
    motion.Start(1, 6);  // 128 frames: only the first tick is a keyframe
    StyleParameters live = SomeStyle();
    live.AngleV[kLightSecondary] = 68;
    std::vector<int> seen;
    for (int tick = 0; tick < 4; ++tick) {
        motion.Tick(live, kNoLocks, nullptr);
        seen.push_back(live.AngleV[kLightSecondary]);
    }
    EXPECT_EQ(seen, (std::vector<int>{70, 72, 70, 68}));
    EXPECT_EQ(memory.stepV1, -2);
    // A new run keeps the flipped step.
    motion.Start(1, 6);
    motion.Tick(live, kNoLocks, nullptr);
    EXPECT_EQ(live.AngleV[kLightSecondary], 66);
    // A keyframe first brings both vertical angles back into 30 .. 70.
    live.AngleV[kLightPrimary] = 90;
    motion.Start(1, 6);
    motion.Tick(live, kNoLocks, nullptr);
    EXPECT_EQ(live.AngleV[kLightPrimary], 71);
    EXPECT_EQ(memory.stepV2, -1);
}

TEST(MotionTest, KeyframesChooseTexturesAndEnvironmentsFromThePalettes) {
    struct Case {
        int64_t keyframesBefore;
        std::vector<std::string> paths;
        MotionLocks locks;
        const char* texture;
        const char* environment;
    };
    // Seed 7: the palette draw follows the 53 draws of the target; it is 111, and 111 x 3 / 256 = 1.
    const Case cases[] = {
        {4, {"", "a.png", "b.png"}, kNoLocks, "a.png", "sky.png"},
        {4, {""}, kNoLocks, "", "sky.png"},  // only "None": no texture
        {4, {"", "a.png"}, {false, false, true, false, false}, "wood.png", "sky.png"},  // locked
        {1, {""}, kNoLocks, "wood.png", ""},         // counter 2: the environment
        {0, {""}, kNoLocks, "wood.png", "sky.png"},  // counter 1: neither
    };
    for (const Case& c : cases) {
        MotionMemory memory;
        memory.keyframes = c.keyframesBefore;
        Motion motion(memory);
        motion.Start(7, kFrameRate2);
        FakePalettes palettes;
        palettes.paths = c.paths;
        StyleParameters live = SomeStyle();
        std::strcpy(live.PathForeGround, "sky.png");
        motion.Tick(live, c.locks, &palettes);
        EXPECT_STREQ(live.PathTexture, c.texture) << c.keyframesBefore;
        EXPECT_STREQ(live.PathForeGround, c.environment) << c.keyframesBefore;
    }
}

}  // namespace
}  // namespace editor
