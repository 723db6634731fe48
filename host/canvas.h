// The canvas around the object: grown so that the shadows are not cut (--expand), and flattened onto a
// colour for formats without transparency (--background).
#pragma once

#include <cstdint>
#include <string>

#include "filter/style_parameters.h"
#include "host/host_picture.h"

struct Colour {
    uint8_t red = 255, green = 255, blue = 255;
};

// The most pixels --expand adds on one side.
constexpr int kMaxExpand = 10000;

// A colour as a name (white, black, grey/gray, red, green, blue, yellow, cyan, magenta), #rrggbb, #rgb
// or "R,G,B" with each part 0..255. False with a one-line reason.
bool ParseColour(const std::string& text, Colour& colour, std::string& error);

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// The size every other size of the style is measured against (the render driver's reference
// diagonal), for a picture of width x height; ModeSize 1 (the object) is bounded by the picture.
int32_t ReferenceSize(const StyleParameters& style, int width, int height);

// The margins that hold both cast shadows of `style` around a picture of width x height: on each side
// the farthest a shadow is thrown that way plus the spread of its blur, at most the reference size.
// Empty when the style casts no shadow.
Margins ShadowMargins(const StyleParameters& style, int width, int height);

// What of `reach` (the shadows' margins around the picture) passes the picture's edges: on each side the
// reach less the empty space between the object and that edge. The object is the selected pixels, else
// those with any coverage when the picture has transparency, else the whole picture. Empty when the
// object is empty or its shadows stay inside the picture.
Margins MarginsBeyondObject(const Margins& reach, const HostPicture& picture);

// Grows the picture by `margins`. The new pixels are transparent when the picture has transparency,
// else `background`, and never selected: a picture without transparency or selection gets a selection
// of its old area, so that the object stays what it was. False with a reason when the grown picture
// would pass the image library's limits or memory.
bool ExpandCanvas(HostPicture& picture, const Margins& margins, const Colour& background, std::string& error);

// Lays a picture with transparency over `background`: the result has three planes and no transparency.
void Flatten(HostPicture& picture, const Colour& background);
