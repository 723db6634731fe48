// The bundled objects the gallery, the demo and the tests shade: bold text, a logo shape and a round
// badge, all drawn here from geometry (a stroke font of straight and curved strokes, polygons, circles),
// so every machine makes the same pixels. Shapes are signed distances in pixels (positive inside);
// a pixel's coverage is the distance at its centre plus one half, clamped to 0..1, which gives the
// one-pixel soft edge of anti-aliased drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace objects {

// A layer as editors keep it: 8-bit red, green, blue, alpha, rows from the top.
struct Layer {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    uint8_t* At(int x, int y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
    const uint8_t* At(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

// Signed distance in pixels at a point of the picture (x right, y down), positive inside.
using Shape = std::function<double(double x, double y)>;

// Coverage 0..255 of the pixel whose centre is (x + 0.5, y + 0.5).
uint8_t Coverage(const Shape& shape, int x, int y);

// A width x height layer: `fill` (red, green, blue) with the shape's coverage as alpha; fully
// transparent pixels hold `hidden` (what programs keep under alpha 0, usually black).
Layer Draw(const Shape& shape, int width, int height, const uint8_t fill[3], const uint8_t hidden[3]);

// Text in the stroke font: capital letters A-Z, digits, space, '-', '.', '&'; other characters are
// spaces. The cap height is `capHeight` pixels, strokes `weight` of the cap height wide (0.23 is
// bold, 0.12 regular); (x, y) is the left end of the baseline.
Shape Text(const std::string& text, double x, double y, double capHeight, double weight);
// The width in pixels the text takes (from the left edge of the first stroke to the right edge of
// the last).
double TextWidth(const std::string& text, double capHeight, double weight);

// The three gallery objects, centred in a width x height picture.
Shape BoldTextObject(int width, int height);  // "SHINE" in bold capitals
Shape LogoObject(int width, int height);      // a rounded hexagon with a lightning bolt cut out
Shape BadgeObject(int width, int height);     // a scalloped seal, a ring groove, a star cut out

}  // namespace objects
