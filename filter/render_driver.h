// The render driver: moves pixels between the host and the working buffers, finds the object, turns the
// live style into a render request, runs the engine and blends the result back into the host's layer.
#pragma once

#include <cstdint>

#include "engine/rect.h"
#include "engine/render_request.h"
#include "filter/application.h"
#include "filter/plugin_api.h"

// The message number of the engine's progress.
constexpr int kRenderProgressMessage = 2026;
// Failure codes of the driver.
constexpr int kFailureReadHost = -20;
constexpr int kFailureStart = -555;

// Reads the host's pixels strip by strip into the colour and mask buffers and finds the object box and
// the whole-image flag; on a layer whose transparency is the object, fully transparent pixels then take
// the nearest visible colour (FillHiddenColours). Returns the host's error when a strip could not be
// delivered (what was read stays), else 0.
PiError ReadHostImage(Application& app, FilterRecord& record, int rowsPerStrip);

// Gives every pixel of `colour` whose `mask` value is 0 the colour of the nearest pixel with a non-zero
// mask value (chamfer distance; nothing changes when no pixel or every pixel is covered; a pixel more
// than about 21 800 pixels from every covered one keeps its colour). ReadHostImage
// runs it when the object is the layer's transparency: what fully transparent pixels
// hide is no picture, and refraction sampling next to the edge, or a reduced preview, would show it.
// Given workers share the two sweeps, with the same result.
void FillHiddenColours(IMAGE& colour, IMAGE& mask, WorkerPool* workers = nullptr);

// Blends the colour buffer into the host's output strip by strip, using the mask buffer as the result's
// coverage. Returns the host's error when a strip could not be delivered, else 0.
PiError WriteHostImage(Application& app, FilterRecord& record, int rowsPerStrip);

// One pixel of the write-back: `in` the host's input pixel and `out` its output pixel (`planes` bytes
// each, may be the same memory), `red`, `green`, `blue` the rendered colour and `a` its coverage.
// A partly covered pixel of a layer with a transparency plane (input transparency t) takes
// in + (res - in) * a / max(a, t): the layer's own transparency already carries the coverage, so blending
// by it a second time would leave a dark or hidden-colour fringe along soft edges.
// With `objectIsTransparency` (the layer's own transparency is the object, no selection) the object's
// edge melts into transparency rather than into the layer's colour: a covered pixel takes the rendered
// colour with transparency a, and a pixel the melt took away entirely (a = 0, t > 0) becomes fully
// transparent. Where a >= t this is the rule above, so only the melted band differs.
void BlendResultPixel(const uint8_t* in, uint8_t* out, int planes, bool transparencyPlane, bool eraseOut,
                      int red, int green, int blue, int a, bool objectIsTransparency = false);

// A rectangle of full-size coordinates scaled to a destination (x by destination width / full width,
// y likewise, integer division) and clamped to the destination.
Rect ScaleToDestination(const Rect& rect, int destinationWidth, int destinationHeight, int fullWidth,
                        int fullHeight);

// The reference diagonal for a size mode: 0 the destination's diagonal, 1 the work rectangle's, 2 the
// size value; any other mode acts as 0. At least 10.
int32_t ReferenceDiagonal(int32_t modeSize, int destinationWidth, int destinationHeight, const Rect& work,
                          int32_t sizeValue);

// Copies the style values into the request with the engine's conversions (scaled percentages and hues,
// opacity, shadow weight, light arrays).
void FillStyleValues(const StyleParameters& style, RenderRequest& request);

// Builds the request for rendering into the destination buffers: the full-size colour and mask buffers
// of the run, or smaller ones for a preview, optionally limited to a region of full-size coordinates.
// Resolves bare texture and environment names in the live style and fills the image caches.
RenderRequest BuildRequest(Application& app, IMAGE& colour, IMAGE& mask, const Rect* region);

// Builds the request and runs the engine with progress (to `sink` when given) over 0..100.
// Returns 1 when done, -1 when cancelled; failures are thrown as integer codes.
int RenderImage(Application& app, IMAGE& colour, IMAGE& mask, const Rect* region, ProgressSink* sink,
                const volatile int* cancelFlag);
