// Motion: the live style glides from the present style towards randomly drawn target styles, one step a
// tick, and the preview follows. This is the arithmetic of one tick, apart from any window, so a fixed
// seed gives a fixed sequence of styles.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "filter/style_parameters.h"

namespace editor {

// The five groups a lock keeps, in the order of the pages.
enum MotionGroup { kGroupShape, kGroupMaterial, kGroupTexture, kGroupEnvironment, kGroupLighting };
using MotionLocks = std::array<bool, 5>;

// The generator: next state = state x 1566083941 + 1 (mod 2^32).
class MotionRandom {
  public:
    explicit MotionRandom(uint32_t seed = 0) : state_(seed) {}
    // A fraction in [0, 1).
    double Fraction() { return Next() / 4294967296.0; }
    // 0 .. 255.
    int Byte() { return static_cast<int>(Next() >> 24); }
    // trunc(100 u).
    int Percent() { return static_cast<int>(100 * Fraction()); }
    uint32_t State() const { return state_; }

  private:
    uint32_t Next() { return state_ = state_ * 1566083941u + 1u; }
    uint32_t state_;
};

// What lasts for the module's life: the keyframe count and the vertical-angle steps of the two lights.
struct MotionMemory {
    int64_t keyframes = 0;
    int32_t stepV1 = 2;
    int32_t stepV2 = 1;
};
// The module's own.
MotionMemory& ModuleMotionMemory();

// The texture and environment palettes as motion sees them: how many items, and the path of one.
class MotionPalettes {
  public:
    virtual ~MotionPalettes() = default;
    virtual int Count(bool texture) const = 0;
    virtual std::string Path(bool texture, int index) const = 0;
};

class Motion {
  public:
    explicit Motion(MotionMemory& memory) : memory_(memory) {}

    // 2^(frameRateIndex + 1) frames per transition, at least 1.
    static int FramesFor(int frameRateIndex);

    void Start(uint32_t seed, int frameRateIndex);
    // One tick on the live style: returns true on a keyframe.
    bool Tick(StyleParameters& live, const MotionLocks& locks, const MotionPalettes* palettes);

    int Frames() const { return frames_; }
    int Frame() const { return frame_; }
    // The style whose preview is on screen (the live style before this tick's step).
    const StyleParameters& Shown() const { return shown_; }
    const StyleParameters& Target() const { return target_; }

  private:
    void DrawTarget(const StyleParameters& from);

    MotionMemory& memory_;
    MotionRandom random_;
    int frames_ = 1;
    int frame_ = -1;
    StyleParameters start_, target_, shown_;
};

}  // namespace editor
