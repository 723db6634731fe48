// The bundled objects: a stroke font, a logo and a badge, as signed distances (see objects.h).
#include "tools/objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace objects {

namespace {

// One primitive of a glyph, in font units: the cap height is 10, y runs down from the cap line.
// 'L' a straight stroke x0 y0 x1 y1; 'A' an elliptic arc cx cy rx ry from angle a0 to a1 (degrees,
// 0 = right, 90 = down).
struct Stroke {
    // Text treats 'L' as a straight stroke and reads any other kind as an arc.
    char kind;
    // A line fills only v[0..3]; the braced initialisers leave the unused numbers zero.
    double v[6];
};

// Text and TextWidth both advance by width plus one stroke plus kLetterGap per glyph, so the two
// always agree on how long a word is.
struct Glyph {
    char letter;
    // 'I' and '.' have width 0 because their skeleton is a vertical line or a point at x = 0; the
    // stroke around it still gives them ink.
    double width;  // of the skeleton, in font units
    std::vector<Stroke> strokes;
};

// The font: a geometric sans with round joins (strokes are capsules).
const std::vector<Glyph>& Font() {
    // Built once on first use as a function-local static; GlyphOf relies on the space being the
    // last entry.
    static const std::vector<Glyph> font = {
        {'A', 8, {{'L', {0, 10, 4, 0}}, {'L', {4, 0, 8, 10}}, {'L', {1.5, 6.6, 6.5, 6.6}}}},
        {'B',
         6.5,
         {{'L', {0, 0, 0, 10}},
          {'L', {0, 0, 3.5, 0}},
          {'A', {3.5, 2.5, 2.5, 2.5, -90, 90}},
          {'L', {0, 5, 3.8, 5}},
          {'A', {3.8, 7.5, 2.7, 2.5, -90, 90}},
          {'L', {0, 10, 3.8, 10}}}},
        {'C', 8.8, {{'A', {5, 5, 5, 5, 40, 320}}}},
        {'D',
         7.5,
         {{'L', {0, 0, 0, 10}},
          {'L', {0, 0, 2.5, 0}},
          {'L', {0, 10, 2.5, 10}},
          {'A', {2.5, 5, 5, 5, -90, 90}}}},
        {'E', 6, {{'L', {0, 0, 0, 10}}, {'L', {0, 0, 6, 0}}, {'L', {0, 5, 5, 5}}, {'L', {0, 10, 6, 10}}}},
        {'F', 6, {{'L', {0, 0, 0, 10}}, {'L', {0, 0, 6, 0}}, {'L', {0, 5, 5, 5}}}},
        {'G', 10, {{'A', {5, 5, 5, 5, 0, 320}}, {'L', {5.5, 5, 10, 5}}}},
        {'H', 7, {{'L', {0, 0, 0, 10}}, {'L', {7, 0, 7, 10}}, {'L', {0, 5, 7, 5}}}},
        {'I', 0, {{'L', {0, 0, 0, 10}}}},
        {'J', 5.5, {{'L', {5.5, 0, 5.5, 7}}, {'A', {2.75, 7, 2.75, 3, 0, 160}}}},
        {'K', 7, {{'L', {0, 0, 0, 10}}, {'L', {7, 0, 0, 6.2}}, {'L', {2.6, 4.4, 7.2, 10}}}},
        {'L', 6, {{'L', {0, 0, 0, 10}}, {'L', {0, 10, 6, 10}}}},
        {'M', 9, {{'L', {0, 10, 0, 0}}, {'L', {0, 0, 4.5, 7}}, {'L', {4.5, 7, 9, 0}}, {'L', {9, 0, 9, 10}}}},
        {'N', 7.5, {{'L', {0, 10, 0, 0}}, {'L', {0, 0, 7.5, 10}}, {'L', {7.5, 10, 7.5, 0}}}},
        {'O', 10, {{'A', {5, 5, 5, 5, 0, 360}}}},
        {'P',
         6.5,
         {{'L', {0, 0, 0, 10}},
          {'L', {0, 0, 3.7, 0}},
          {'A', {3.7, 2.8, 2.8, 2.8, -90, 90}},
          {'L', {0, 5.6, 3.7, 5.6}}}},
        {'Q', 10, {{'A', {5, 5, 5, 5, 0, 360}}, {'L', {6.2, 6.5, 10, 10.3}}}},
        {'R',
         7,
         {{'L', {0, 0, 0, 10}},
          {'L', {0, 0, 3.7, 0}},
          {'A', {3.7, 2.8, 2.8, 2.8, -90, 90}},
          {'L', {0, 5.6, 3.7, 5.6}},
          {'L', {3.8, 5.6, 7, 10}}}},
        {'S', 7, {{'A', {3.5, 2.5, 3.5, 2.5, 90, 340}}, {'A', {3.5, 7.5, 3.5, 2.5, -90, 160}}}},
        {'T', 7, {{'L', {0, 0, 7, 0}}, {'L', {3.5, 0, 3.5, 10}}}},
        {'U', 7, {{'L', {0, 0, 0, 6.5}}, {'L', {7, 0, 7, 6.5}}, {'A', {3.5, 6.5, 3.5, 3.5, 0, 180}}}},
        {'V', 8, {{'L', {0, 0, 4, 10}}, {'L', {4, 10, 8, 0}}}},
        {'W',
         11,
         {{'L', {0, 0, 2.6, 10}},
          {'L', {2.6, 10, 5.5, 2.5}},
          {'L', {5.5, 2.5, 8.4, 10}},
          {'L', {8.4, 10, 11, 0}}}},
        {'X', 7, {{'L', {0, 0, 7, 10}}, {'L', {7, 0, 0, 10}}}},
        {'Y', 7.5, {{'L', {0, 0, 3.75, 5.2}}, {'L', {7.5, 0, 3.75, 5.2}}, {'L', {3.75, 5.2, 3.75, 10}}}},
        {'Z', 7, {{'L', {0, 0, 7, 0}}, {'L', {7, 0, 0, 10}}, {'L', {0, 10, 7, 10}}}},
        {'0', 6.5, {{'A', {3.25, 5, 3.25, 5, 0, 360}}}},
        {'1', 2.6, {{'L', {0, 2.2, 2.6, 0}}, {'L', {2.6, 0, 2.6, 10}}}},
        {'2',
         6.5,
         {{'A', {3.25, 3.2, 3.25, 3.2, 190, 380}}, {'L', {6.3, 4.3, 0, 10}}, {'L', {0, 10, 6.5, 10}}}},
        {'3', 6.5, {{'A', {3.25, 2.6, 3, 2.6, 200, 450}}, {'A', {3.25, 7.4, 3.25, 2.6, -90, 160}}}},
        {'4', 7, {{'L', {5, 10, 5, 0}}, {'L', {5, 0, 0, 7}}, {'L', {0, 7, 7, 7}}}},
        {'5',
         6.5,
         {{'L', {6, 0, 0.8, 0}}, {'L', {0.8, 0, 0.4, 4.6}}, {'A', {3.2, 6.8, 3.3, 3.2, -135, 150}}}},
        {'6', 6.5, {{'A', {3.25, 6.75, 3.25, 3.25, 0, 360}}, {'L', {5.2, 0, 0.4, 5.8}}}},
        {'7', 6.5, {{'L', {0, 0, 6.5, 0}}, {'L', {6.5, 0, 2.2, 10}}}},
        {'8', 6.5, {{'A', {3.25, 2.6, 2.9, 2.6, 0, 360}}, {'A', {3.25, 7.4, 3.25, 2.6, 0, 360}}}},
        {'9', 6.5, {{'A', {3.25, 3.25, 3.25, 3.25, 0, 360}}, {'L', {6.1, 4.2, 1.3, 10}}}},
        {'-', 4, {{'L', {0, 5.5, 4, 5.5}}}},
        {'.', 0, {{'L', {0, 10, 0, 10}}}},
        {' ', 4, {}},
    };
    return font;
}

// A linear search after mapping a-z to capitals; a character the font lacks falls back to the
// space, so it draws nothing but still advances the pen.
const Glyph& GlyphOf(char c) {
    const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    for (const Glyph& g : Font())
        if (g.letter == upper) return g;
    return Font().back();  // the space
}

struct Segment {
    double x0, y0, x1, y1;
};

// The point is projected onto the segment and t is clamped to 0..1, so the ends are measured to
// their endpoints; a zero-length segment, as in '.', uses t = 0 and yields the distance to that
// point, which draws a round dot.
double SegmentDistance(const Segment& s, double x, double y) {
    const double ex = s.x1 - s.x0, ey = s.y1 - s.y0, wx = x - s.x0, wy = y - s.y0;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - ex * t, wy - ey * t);
}

// The gap between letters and the stroke width, in font units.
constexpr double kLetterGap = 1.3;

// Signed distance to a polygon (positive inside, even-odd rule).
double PolygonDistance(const std::vector<std::pair<double, double>>& p, double x, double y) {
    // best collects the unsigned distance to the nearest edge; the sign comes from the crossing
    // count.
    double best = std::numeric_limits<double>::max();
    bool inside = false;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const auto [ax, ay] = p[i];
        const auto [bx, by] = p[(i + 1) % n];
        best = std::min(best, SegmentDistance({ax, ay, bx, by}, x, y));
        // Toggles for each edge a ray from (x, y) to the right crosses; the half-open test (ay >
        // y) != (by > y) skips horizontal edges, so the division never sees by == ay.
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
    }
    return inside ? best : -best;
}

// Corners lie evenly on a circle starting at firstAngle (radians, y down); with π/6 the hexagon
// has corners straight above and below the centre.
std::vector<std::pair<double, double>> RegularPolygon(double cx, double cy, double radius, int corners,
                                                      double firstAngle) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < corners; ++i) {
        const double a = firstAngle + i * 2 * M_PI / corners;
        p.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return p;
}

std::vector<std::pair<double, double>> Star(double cx, double cy, double outer, double inner, int points) {
    std::vector<std::pair<double, double>> p;
    // 2·points corners alternate outer and inner radius, π/points apart, starting straight up at
    // −π/2; five points give 10 corners 36° apart.
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

}  // namespace

uint8_t Coverage(const Shape& shape, int x, int y) {
    // The distance at the pixel centre plus 0.5, clamped: −0.5 or less gives 0, a centre on the
    // edge gives 128, 0.25 inside gives 191, 0.5 or more gives 255.
    const double c = std::clamp(shape(x + 0.5, y + 0.5) + 0.5, 0.0, 1.0);
    return static_cast<uint8_t>(c * 255 + 0.5);
}

Layer Draw(const Shape& shape, int width, int height, const uint8_t fill[3], const uint8_t hidden[3]) {
    Layer layer;
    layer.width = width;
    layer.height = height;
    layer.rgba.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = layer.At(x, y);
            const uint8_t a = Coverage(shape, x, y);
            // Only alpha 0 takes the hidden colour; any nonzero coverage keeps the full fill
            // colour and varies alpha alone, so colours are not premultiplied.
            const uint8_t* c = a ? fill : hidden;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = a;
        }
    return layer;
}

double TextWidth(const std::string& text, double capHeight, double weight) {
    // stroke is weight·10 font units; the visible cap height spans 10 + stroke units, which sets
    // the pixel scale at the end.
    const double stroke = weight * 10;  // in font units of the visible cap height
    double units = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        units += GlyphOf(text[i]).width + stroke + (i + 1 < text.size() ? kLetterGap : 0);
    return units * capHeight / (10 + stroke);
}

Shape Text(const std::string& text, double x, double y, double capHeight, double weight) {
    // The visible cap height holds the skeleton (10 units) and half a stroke above and below.
    const double stroke = weight * 10;
    // Pixels per font unit: the 10-unit skeleton plus half a stroke above and below fills
    // capHeight.
    const double scale = capHeight / (10 + stroke);
    const double half = stroke / 2 * scale;
    std::vector<Segment> segments;
    // Starting the pen half a stroke right of x puts the left edge of the first capsule exactly at
    // x, matching TextWidth.
    double pen = x + half;
    // The skeleton's top sits half a stroke below the cap line; its bottom, at top + 10·scale,
    // lands half a stroke above y, so the rounded stroke ends touch the baseline.
    const double top = y - capHeight + half;
    for (char c : text) {
        const Glyph& g = GlyphOf(c);
        auto point = [&](double u, double v) { return std::make_pair(pen + u * scale, top + v * scale); };
        for (const Stroke& s : g.strokes) {
            if (s.kind == 'L') {
                const auto [ax, ay] = point(s.v[0], s.v[1]);
                const auto [bx, by] = point(s.v[2], s.v[3]);
                segments.push_back({ax, ay, bx, by});
                continue;
            }
            // Arcs become short straight pieces (about 6 degrees each).
            const double a0 = s.v[4] * M_PI / 180, a1 = s.v[5] * M_PI / 180;
            // One piece per started 6 degrees, at least 2; 'C' spans 40 to 320, 280 degrees, so 47
            // pieces.
            const int n = std::max(2, int(std::ceil(std::fabs(s.v[5] - s.v[4]) / 6)));
            auto at = [&](int i) {
                const double a = a0 + (a1 - a0) * i / n;
                // Angles run with y down, so 90 degrees is straight below the centre; rx and ry
                // may differ, giving elliptic arcs.
                return point(s.v[0] + s.v[2] * std::cos(a), s.v[1] + s.v[3] * std::sin(a));
            };
            for (int i = 0; i < n; ++i) {
                const auto [ax, ay] = at(i);
                const auto [bx, by] = at(i + 1);
                segments.push_back({ax, ay, bx, by});
            }
        }
        pen += (g.width + stroke + kLetterGap) * scale;
    }
    // The lambda keeps its own copy of the segments and returns half a stroke minus the distance
    // to the nearest one, a union of capsules of radius half; with no segments best stays at the
    // largest double and every point lies far outside.
    return [segments, half](double px, double py) {
        double best = std::numeric_limits<double>::max();
        for (const Segment& s : segments) {
            // A cheap bound first: the distance to the segment's box.
            const double bx = std::max({std::min(s.x0, s.x1) - px, px - std::max(s.x0, s.x1), 0.0});
            const double by = std::max({std::min(s.y0, s.y1) - py, py - std::max(s.y0, s.y1), 0.0});
            // The box distance never exceeds the segment distance, so when either axis gap alone
            // already reaches best the segment cannot be nearer and is skipped.
            if (bx >= best || by >= best) continue;
            best = std::min(best, SegmentDistance(s, px, py));
        }
        return half - best;
    };
}

Shape BoldTextObject(int width, int height) {
    const std::string word = "SHINE";
    const double weight = 0.24;
    double cap = height * 0.42;
    // TextWidth grows linearly with cap, so this rescales cap to make the word exactly 86% of the
    // width when 42% of the height would be too wide. Example: 300 × 200 starts at cap 84, width
    // about 302.8 > 258, so cap becomes about 71.6.
    cap = std::min(cap, (width * 0.86) * cap / TextWidth(word, cap, weight));
    const double w = TextWidth(word, cap, weight);
    // Centred horizontally; the baseline at (height + cap) / 2 leaves equal space above the caps
    // and below the baseline.
    return Text(word, (width - w) / 2, (height + cap) / 2, cap, weight);
}

Shape LogoObject(int width, int height) {
    // A hexagon with rounded corners, and a lightning bolt cut out of it.
    const double size = std::min(width, height) * 0.86;
    const double cx = width / 2.0, cy = height / 2.0;
    const double round = size * 0.07;
    // 1.1547 is 1 / cos 30°: the shrunk hexagon's flat sides come in by exactly round, and adding
    // round back in the lambda restores them while turning each corner into an arc of radius
    // round.
    const auto hexagon = RegularPolygon(cx, cy, size / 2 - round * 1.1547, 6, M_PI / 6);
    // Bolt corners as fractions of size, (0.5, 0.5) being the centre; the loop maps them into
    // pixels.
    std::vector<std::pair<double, double>> bolt = {{0.47, 0.13}, {0.66, 0.13}, {0.56, 0.42}, {0.69, 0.42},
                                                   {0.38, 0.88}, {0.47, 0.53}, {0.33, 0.53}};
    for (auto& [x, y] : bolt) {
        x = cx + (x - 0.5) * size;
        y = cy + (y - 0.5) * size;
    }
    return [=](double x, double y) {
        const double hex = PolygonDistance(hexagon, x, y) + round;
        // Negated so it is positive outside the bolt; the min keeps points inside the hexagon and
        // outside the bolt.
        const double cut = -PolygonDistance(bolt, x, y);
        return std::min(hex, cut);
    };
}

Shape BadgeObject(int width, int height) {
    // A seal with 18 scallops, a groove ring inside its rim and a five-pointed star cut out of the middle.
    const double radius = std::min(width, height) * 0.45;
    const double cx = width / 2.0, cy = height / 2.0;
    const auto star = Star(cx, cy, radius * 0.38, radius * 0.16, 5);
    return [=](double x, double y) {
        const double r = std::hypot(x - cx, y - cy), angle = std::atan2(y - cy, x - cx);
        // The edge radius swings between 0.91 and 1.0 of radius with 18 bumps a turn; radius minus
        // r is an approximate distance, positive inside.
        const double rim = radius * (1 - 0.045 + 0.045 * std::cos(18 * angle)) - r;
        // Positive everywhere except a band 0.035·radius either side of 0.74·radius, so the min
        // carves that ring out; cut does the same for the star.
        const double groove = std::fabs(r - radius * 0.74) - radius * 0.035;
        const double cut = -PolygonDistance(star, x, y);
        return std::min({rim, groove, cut});
    };
}

}  // namespace objects
