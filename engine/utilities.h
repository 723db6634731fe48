// Small exact building blocks shared by the engine stages and the user interface: copying, resampling
// and blending images, a box blur, a mask clean-up, the hue/chroma/luma and hue/saturation/value colour
// models on a 252-step hue circle, a 256-step angle table and an aspect-ratio crop.
// The rounding is part of the contract: previews are compared pixel for pixel.
#pragma once

#include <cstdint>

#include "engine/image.h"
#include "engine/rect.h"
#include "engine/worker_pool.h"

// Rectangles are optional: nullptr means the whole image, a given one is clipped to the image.

// Copies pixels between images of equal depth (8 bits or more): the destination rectangle's rows and width,
// read from the source rectangle's top-left corner onwards (cut where the source image ends).
void CopyRect(IMAGE& destination, IMAGE& source, const Rect* destinationRect, const Rect* sourceRect);

// Nearest-neighbour resampling of the source rectangle onto the destination rectangle, for 8- and 24-bit
// images; equal sizes are copied as they are (any whole-byte depth). Returns 1 when done, 0 when refused
// (an image without content, different depths, an empty rectangle or a depth that cannot be scaled).
// The method flags and the parameter are accepted for the callers' sake; every value samples the
// nearest neighbour.
int Resample(IMAGE& destination, IMAGE& source, const Rect* destinationRect, const Rect* sourceRect,
             int method = 0, int parameter = 0);

// Area-averaging reduction of the whole source onto the whole destination, for 8- and 24-bit images:
// every destination pixel is the mean of the source area it covers (partly covered source pixels by
// the part they cover), rounded to the nearest value, so that edges, thin lines and fine texture keep
// their weight instead of being picked or dropped. A destination larger than the source in either
// direction is resampled as Resample does; equal sizes are copied. Returns 1 when done, 0 when refused
// (as Resample refuses).
int Reduce(IMAGE& destination, IMAGE& source);

// Re-creates `image` at width x height (same depth) with its content resampled, and scales `rect` with
// it. Does nothing for an image without content, a size that is not positive or an unchanged size.
void ResizeImage(IMAGE& image, int width, int height, Rect* rect, int method = 0, int parameter = 0);

// `passes` times a horizontal then a vertical box filter of width 2r + 1 over every byte of every pixel.
// Pixels beyond the image count as 0 but stay in the divisor, so a large radius darkens the border.
// Returns 1 when done, 0 when there is nothing to do. Given workers share out rows and columns. With
// `content`, every pixel outside it must be 0: only the content and what the passes spread it over is
// worked on (the same bytes in less time).
int Blur(IMAGE& image, int r, int passes, WorkerPool* workers = nullptr, const Rect* content = nullptr);

// Shrinks `rect` to its largest centred sub-rectangle of aspect w : h (sides at least 1).
void FitAspect(Rect& rect, int w, int h);

struct ColorRGB {
    int red = 0, green = 0, blue = 0;
};
struct ColorHCY {
    int hue = 0, chroma = 0, luma = 0;  // hue 0..251 in six sectors of 42
};
struct ColorHSV {
    int hue = 0, saturation = 0, value = 0;
};

// The engine's own colour model: luma stays constant while hue and chroma change.
ColorHCY ToHCY(const ColorRGB& color);
// Returns 1 when no channel had to be clamped to 0..255.
int FromHCY(int hue, int chroma, int luma, ColorRGB& color);

ColorHSV ToHSV(const ColorRGB& color);
// Leaves `color` untouched for a hue beyond the last sector.
void FromHSV(int hue, int saturation, int value, ColorRGB& color);

// Cosine and sine of 256 directions (one 256th of a turn each) and the tangent thresholds of the first
// octant, scaled by 10000.
struct AngleTable {
    AngleTable();
    // Direction of (dx, dy) in 256ths of a turn, 0 = +x, 64 = +y.
    int Angle256(int dx, int dy) const;

    double cosTable[256];
    double sinTable[256];
    int32_t tanTable[32];
};
// The table every caller shares.
const AngleTable& Angles();

// Blends `source` into `destination` (24-bit, same size) where the 8-bit mask is above 0:
// destination + trunc((source - destination) * a / 255). Returns 0 when an image is missing or the
// images do not match.
int BlendWithMask(IMAGE& destination, IMAGE& source, IMAGE& mask, const Rect* rect);

// Sets every pixel of an 8-bit mask whose four direct neighbours are all non-zero to 255, judging by the
// values before the pass. Returns 0 for an image without content or of another depth.
int FillMaskHoles(IMAGE& mask, const Rect* rect);
