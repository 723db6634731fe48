/*
 * Moves a live style towards randomly drawn targets in linear steps, one per Tick. Each transition
 * lasts frames_ ticks and begins at a keyframe, which takes the live style as its start and draws
 * a new target. Unlocked groups are interpolated field by field through the accessor tables.
 * Unlocked lighting also turns and swings the light angles every tick, and the keyframe count and
 * swing steps are kept in a MotionMemory that outlives any one Motion.
 */
#include "editor/motion.h"

#include <algorithm>
#include <cstdio>

namespace editor {

namespace {

using Field = int32_t& (*)(StyleParameters&);

// The fields a keyframe draws, group by group; only these move between keyframes.
const Field kShape[] = {
    [](StyleParameters& s) -> int32_t& { return s.Length; },
    [](StyleParameters& s) -> int32_t& { return s.Height; },
    [](StyleParameters& s) -> int32_t& { return s.Base; },
    [](StyleParameters& s) -> int32_t& { return s.BevelPos; },
    [](StyleParameters& s) -> int32_t& { return s.BevelPow; },
    [](StyleParameters& s) -> int32_t& { return s.Smooth; },
};
const Field kMaterial[] = {
    [](StyleParameters& s) -> int32_t& { return s.ColorR; },
    [](StyleParameters& s) -> int32_t& { return s.ColorG; },
    [](StyleParameters& s) -> int32_t& { return s.ColorB; },
    [](StyleParameters& s) -> int32_t& { return s.ColorW; },
    [](StyleParameters& s) -> int32_t& { return s.Specular; },
    [](StyleParameters& s) -> int32_t& { return s.Reflect; },
    [](StyleParameters& s) -> int32_t& { return s.Solarization; },
    [](StyleParameters& s) -> int32_t& { return s.GammaR; },
    [](StyleParameters& s) -> int32_t& { return s.GammaG; },
    [](StyleParameters& s) -> int32_t& { return s.GammaB; },
};
const Field kTexture[] = {
    [](StyleParameters& s) -> int32_t& { return s.TextureThv; },
    [](StyleParameters& s) -> int32_t& { return s.TextureOffX; },
    [](StyleParameters& s) -> int32_t& { return s.TextureOffY; },
    [](StyleParameters& s) -> int32_t& { return s.TextureBump; },
    [](StyleParameters& s) -> int32_t& { return s.TextureHue; },
    [](StyleParameters& s) -> int32_t& { return s.TextureCroma; },
    [](StyleParameters& s) -> int32_t& { return s.TextureLight; },
    [](StyleParameters& s) -> int32_t& { return s.TextureContrast; },
    [](StyleParameters& s) -> int32_t& { return s.TextureScale; },
    [](StyleParameters& s) -> int32_t& { return s.TextureColor; },
    [](StyleParameters& s) -> int32_t& { return s.TextureBend; },
    [](StyleParameters& s) -> int32_t& { return s.TextureWight; },
};
const Field kEnvironment[] = {
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundThv; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundOffX; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundOffY; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundHue; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundCroma; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundLight; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundContrast; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundWight; },
    [](StyleParameters& s) -> int32_t& { return s.ForeGroundScale; },
};
// Only these three lighting values glide; Tick sets the light angles and the fixed light settings
// itself.
const Field kLighting[] = {
    [](StyleParameters& s) -> int32_t& { return s.Light[kLightAmbient]; },
    [](StyleParameters& s) -> int32_t& { return s.Light[kLightSecondary]; },
    [](StyleParameters& s) -> int32_t& { return s.ShadowDif; },
};

struct Group {
    const Field* fields;
    int count;
};
// Indexed by MotionGroup, so locks[g] holds back exactly the group at position g. The enum and
// this table must keep the same order.
const Group kGroups[5] = {{kShape, std::size(kShape)},
                          {kMaterial, std::size(kMaterial)},
                          {kTexture, std::size(kTexture)},
                          {kEnvironment, std::size(kEnvironment)},
                          {kLighting, std::size(kLighting)}};

// A vertical angle moves by its step; leaving 30 .. 70 turns the step round for the next tick.
void Swing(int32_t& angle, int32_t& step) {
    angle += step;
    // The test comes after the move, so the angle can end one step outside the band. For example,
    // 69 with step 2 becomes 71, the step turns to -2, and the next tick brings it back to 69.
    if (angle > 70 || angle < 30) step = -step;
}

}  // namespace

MotionMemory& ModuleMotionMemory() {
    // One instance for the module's life, so the keyframe count and swing steps carry over from
    // one Motion to the next.
    static MotionMemory memory;
    return memory;
}

int Motion::FramesFor(int frameRateIndex) {
    // Indices of -1 or below give 1 frame, 0 gives 2 and 3 gives 16. The clamp at 29 caps the
    // result at 2^30, which fits in an int.
    return 1 << (std::clamp(frameRateIndex, -1, 29) + 1);
}

void Motion::Start(uint32_t seed, int frameRateIndex) {
    random_ = MotionRandom(seed);
    frames_ = FramesFor(frameRateIndex);
    // At -1, the first Tick wraps to frame 0 and is a keyframe.
    frame_ = -1;
}

void Motion::DrawTarget(const StyleParameters& from) {
    MotionRandom& r = random_;
    StyleParameters& b = target_;
    // Copying first keeps every field not drawn below, such as paths and light angles, at its
    // present value.
    b = from;
    // Two draws, the first one minus the second: -99 .. 99.
    const auto difference = [&r] {
        // The first draw is stored before the second, because the operands of a minus have no set
        // order of evaluation.
        const int first = r.Percent();
        return first - r.Percent();
    };
    const auto percentOfByte = [&r] { return r.Byte() * 100 / 255; };

    // The draws come in a fixed order, so a seed fixes every target. Length spans 20 .. 100,
    // Height 1 .. 99, ShadowDif 1 .. 50, and percentOfByte 0 .. 100.
    b.Length = std::min(100, 20 + r.Percent());
    b.Height = 1 + static_cast<int>(99 * r.Fraction());
    b.Base = r.Percent();
    b.BevelPos = r.Percent();
    b.BevelPow = r.Percent();
    b.Smooth = r.Percent();

    b.ColorR = r.Byte();
    b.ColorG = r.Byte();
    b.ColorB = r.Byte();
    b.ColorW = r.Percent();
    b.Specular = percentOfByte();
    b.Reflect = percentOfByte();
    b.Solarization = r.Percent();
    b.GammaR = r.Percent();
    b.GammaG = r.Percent();
    b.GammaB = r.Percent();

    b.TextureThv = r.Byte();
    b.TextureOffX = difference();
    b.TextureOffY = difference();
    b.TextureBump = difference();
    b.TextureHue = difference();
    b.TextureCroma = difference();
    b.TextureLight = difference();
    b.TextureContrast = difference();
    b.TextureScale = r.Percent();
    b.TextureColor = r.Percent();
    b.TextureBend = percentOfByte();
    b.TextureWight = r.Byte() < 128 ? -100 : 100;

    b.ForeGroundThv = r.Byte();
    b.ForeGroundOffX = difference();
    b.ForeGroundOffY = difference();
    b.ForeGroundHue = difference();
    b.ForeGroundCroma = difference();
    b.ForeGroundLight = difference();
    b.ForeGroundContrast = difference();
    b.ForeGroundWight = r.Percent();
    b.ForeGroundScale = r.Percent();

    b.Light[kLightAmbient] = r.Percent();
    b.Light[kLightSecondary] = r.Percent();
    b.ShadowDif = 1 + static_cast<int>(50 * r.Fraction());
}

bool Motion::Tick(StyleParameters& live, const MotionLocks& locks, const MotionPalettes* palettes) {
    // frame_ runs through 0 .. frames_ - 1; with one frame, every tick is a keyframe.
    frame_ = (frame_ + 1) % frames_;
    const bool keyframe = frame_ == 0;
    if (keyframe) {
        ++memory_.keyframes;
        // The new transition starts wherever the live style stands, so the previous one's last
        // step, still short of its target, becomes the start.
        start_ = live;
        DrawTarget(live);
        // A locked group keeps every value, its light angles too.
        if (!locks[kGroupLighting])
            for (int light : {kLightSecondary, kLightPrimary})
                live.AngleV[light] = std::clamp(live.AngleV[light], 30, 70);
        const auto choose = [&](bool texture, char* path) {
            const int count = palettes->Count(texture);
            // Byte x count / 256 spreads 0 .. 255 over 0 .. count - 1: with 3 items, byte 200
            // picks index 2. An empty palette writes an empty path.
            const int index = static_cast<int>(int64_t(random_.Byte()) * count / 256);
            const std::string chosen = count > 0 ? palettes->Path(texture, index) : std::string();
            std::snprintf(path, kPathBufferSize, "%s", chosen.c_str());
        };
        // The texture changes on keyframes 5, 10, 15 and so on, the environment on 2, 7, 12, so
        // the two never change on the same keyframe.
        if (palettes && !locks[kGroupTexture] && memory_.keyframes % 5 == 0) choose(true, live.PathTexture);
        if (palettes && !locks[kGroupEnvironment] && memory_.keyframes % 5 == 2)
            choose(false, live.PathForeGround);
    }
    shown_ = live;
    for (int g = 0; g < 5; ++g) {
        if (locks[g]) continue;
        for (int i = 0; i < kGroups[g].count; ++i) {
            const Field f = kGroups[g].fields[i];
            const int64_t a = f(start_), b = f(target_);
            // int64 keeps (b - a) x frame from overflowing. With 4 frames, 10 towards 50 goes 10,
            // 20, 30, 40, and frame 0 leaves the start value.
            f(live) = static_cast<int32_t>(a + (b - a) * frame_ / frames_);
        }
    }
    if (!locks[kGroupLighting]) {
        live.Light[kLightPrimary] = 100;
        live.ShadowWight = 50;
        live.ShadowDist = 10;
        // The horizontal angles turn 10 and 5 degrees a tick regardless of keyframes. The swing
        // steps live in memory_, so the vertical motion carries on across restarts.
        live.AngleH[kLightSecondary] = (live.AngleH[kLightSecondary] + 10) % 360;
        live.AngleH[kLightPrimary] = (live.AngleH[kLightPrimary] + 5) % 360;
        Swing(live.AngleV[kLightSecondary], memory_.stepV1);
        Swing(live.AngleV[kLightPrimary], memory_.stepV2);
    }
    return keyframe;
}

}  // namespace editor
