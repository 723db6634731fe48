/*
 * Sizes, grows and flattens the canvas around the shaded object. A style's two lights give shadow
 * offsets and a blur spread, measured against a reference size. These become per-side margins,
 * which are then reduced by the free space already around the object. The picture is padded by
 * what remains, with transparent or background-coloured pixels. A separately parsed colour lets
 * transparency later be composited away, leaving three opaque planes.
 */
#include "host/canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "engine/renderer.h"
#include "platform/paths.h"

namespace {

// Rastra.dl's limits: 100000 pixels a side and 2^28 pixels.
constexpr int64_t kMaxSide = 100000;
constexpr int64_t kMaxPixels = int64_t(1) << 28;

bool Hex(char c, int& value) {
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return false;
    return true;
}

// The shadow stage's offset of one light, in pixels: rightwards and upwards.
void ShadowOffset(int32_t angleH, int32_t angleV, double length, int64_t& dx, int64_t& dy) {
    // Clamping to ±1e9 keeps the conversion to int64_t defined when tan of a near-vertical angle
    // grows huge; with h = 0 and tan(v) = 1 the result is dx = -length, dy = 0.
    const double h = -double(angleH) * kDegree, v = angleV * kDegree;
    dx = -static_cast<int64_t>(std::clamp(std::cos(h) * std::tan(v) * length, -1e9, 1e9));
    dy = static_cast<int64_t>(std::clamp(std::sin(h) * std::tan(v) * length, -1e9, 1e9));
}

}  // namespace

bool ParseColour(const std::string& text, Colour& colour, std::string& error) {
    static const struct {
        const char* name;
        Colour colour;
    } kNames[] = {{"white", {255, 255, 255}}, {"black", {0, 0, 0}},      {"grey", {128, 128, 128}},
                  {"gray", {128, 128, 128}},  {"red", {255, 0, 0}},      {"green", {0, 128, 0}},
                  {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}}, {"cyan", {0, 255, 255}},
                  {"magenta", {255, 0, 255}}};
    // Names match in any letter case through the case-insensitive comparison, so "White" and
    // "GREY" are accepted.
    for (const auto& entry : kNames)
        if (platform::SamePathIgnoringCase(text, entry.name)) {
            colour = entry.colour;
            return true;
        }
    // A hex string with a bad digit is not an error yet: it falls through to the comma form and
    // then to the message.
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 4)) {
        const bool shortForm = text.size() == 4;
        int parts[3] = {};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            int high = 0, low = 0;
            // In #rgb each digit is doubled: #f80 gives 15 * 16 + 15 = 255, 8 * 16 + 8 = 136 and
            // 0.
            if (shortForm) {
                ok = Hex(text[1 + i], high);
                low = high;
            } else {
                ok = Hex(text[1 + 2 * i], high) && Hex(text[2 + 2 * i], low);
            }
            parts[i] = high * 16 + low;
        }
        if (ok) {
            colour = {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2])};
            return true;
        }
    }
    if (std::count(text.begin(), text.end(), ',') == 2) {
        int parts[3] = {};
        const char* p = text.data();
        const char* end = text.data() + text.size();
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            // from_chars takes no spaces or plus sign, so "255, 0, 0" is refused; a minus sign
            // parses but fails the 0..255 range. The first two parts must stop at a comma and the
            // last at the end, as in 255,128,0.
            const auto [next, failure] = std::from_chars(p, end, parts[i]);
            ok = failure == std::errc() && parts[i] >= 0 && parts[i] <= 255 &&
                 (i < 2 ? next < end && *next == ',' : next == end);
            p = next + 1;
        }
        if (ok) {
            colour = {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2])};
            return true;
        }
    }
    error =
        "--background takes a colour name (white, black, grey, red, green, blue, yellow, cyan, magenta), "
        "#rrggbb, #rgb or R,G,B with parts 0..255, not '" +
        text + "'";
    return false;
}

int32_t ReferenceSize(const StyleParameters& style, int width, int height) {
    int64_t d;
    if (style.ModeSize == 2)
        d = style.FixSize;
    else
        d = static_cast<int32_t>(std::sqrt(double(int64_t(width) * width + int64_t(height) * height)));
    // The result is at least 10, even for a 0 x 0 picture or a FixSize below 10, and never above
    // INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(d, 10, INT32_MAX));
}

Margins ShadowMargins(const StyleParameters& style, int width, int height) {
    Margins margins;
    // Index 0 is unused so that indexes 1 and 2 match the AngleH and AngleV entries the loop
    // reads. A light counts only when its shadow is enabled and its Light value is positive.
    const bool lights[3] = {false, style.ShadowEnableSub != 0 && style.Light[kLightSecondary] > 0,
                            style.ShadowEnableMain != 0 && style.Light[kLightPrimary] > 0};
    if (style.ShadowWight < 1 || (!lights[1] && !lights[2])) return margins;
    const int64_t diagonal = ReferenceSize(style, width, height);
    // Worked: a reference size of 1000 and ShadowDist 50 throw the shadow 1000 * 50 * 0.002 = 100
    // pixels.
    const double length = double(diagonal) * style.ShadowDist * 0.002;
    int64_t right = 0, left = 0, up = 0, down = 0;
    for (int k = 1; k <= 2; ++k) {
        if (!lights[k]) continue;
        int64_t dx = 0, dy = 0;
        ShadowOffset(style.AngleH[k], style.AngleV[k], length, dx, dy);
        right = std::max(right, dx);
        left = std::max(left, -dx);
        up = std::max(up, dy);
        down = std::max(down, -dy);
    }
    // The blur runs twice with the margin's radius, so a shadow spreads twice the margin; one pixel more
    // for the anti-aliased edge.
    const int64_t dif = std::clamp(style.ShadowDif, 0, 1000);
    // With size 1000 and ShadowDif 10, m = 10 and the spread is 21. Any non-zero ShadowDif gets at
    // least 1 pixel, which integer division would otherwise round away.
    int64_t m = diagonal * dif / 1000;
    if (dif > 0 && m == 0) m = 1;
    const int64_t spread = 2 * m + 1;
    const int64_t cap = std::min<int64_t>(diagonal, kMaxExpand);
    // Every side gets the spread, even one no shadow is thrown towards. Each side is capped at the
    // smaller of the reference size and kMaxExpand.
    auto side = [&](int64_t offset) { return int(std::min(offset + spread, cap)); };
    margins = {side(left), side(up), side(right), side(down)};
    return margins;
}

Margins MarginsBeyondObject(const Margins& reach, const HostPicture& picture) {
    if (reach.Empty()) return reach;
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = std::size_t(y) * picture.width + x;
            const bool object = !picture.selection.empty() ? picture.selection[at] != 0
                                : picture.transparency     ? picture.Pixel(x, y)[picture.planes - 1] != 0
                                                           : true;
            if (!object) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are visited top to bottom, so the last object row seen is the lowest and needs
            // no max.
            bottom = y;
        }
    // right stays -1 only when no pixel belongs to the object; then no margin is needed.
    if (right < 0) return {};
    auto beyond = [](int need, int space) { return std::max(0, need - space); };
    // Example: reach.left 30 with the object's first column at x = 10 leaves 20 pixels to add on
    // the left; wider free space gives 0.
    return {beyond(reach.left, left), beyond(reach.top, top), beyond(reach.right, picture.width - 1 - right),
            beyond(reach.bottom, picture.height - 1 - bottom)};
}

bool ExpandCanvas(HostPicture& picture, const Margins& margins, const Colour& background,
                  std::string& error) {
    if (margins.Empty()) return true;
    const int64_t w = int64_t(picture.width) + margins.left + margins.right;
    const int64_t h = int64_t(picture.height) + margins.top + margins.bottom;
    // The sizes are 64-bit so that the product cannot overflow before the test. On failure the
    // picture is left untouched.
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        error = "the grown canvas of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels is larger than pictures can be (100000 a side, 268435456 in all)";
        return false;
    }
    HostPicture grown;
    grown.width = int(w);
    grown.height = int(h);
    grown.planes = picture.planes;
    grown.transparency = picture.transparency;
    // Only a picture with neither transparency nor a selection needs a made selection. A picture
    // with transparency keeps its object through the zero coverage of the new pixels.
    const bool makeSelection = !picture.transparency && picture.selection.empty();
    try {
        // The zero fill makes new pixels transparent and unselected. Allocation failure is caught
        // and turned into an error message.
        grown.pixels.assign(std::size_t(grown.RowBytes()) * grown.height, 0);
        if (!picture.selection.empty() || makeSelection) grown.selection.assign(std::size_t(w) * h, 0);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the grown canvas";
        return false;
    }
    if (!picture.transparency)
        for (int y = 0; y < grown.height; ++y)
            for (int x = 0; x < grown.width; ++x) {
                uint8_t* p = grown.Pixel(x, y);
                p[0] = background.red;
                p[1] = background.green;
                p[2] = background.blue;
            }
    for (int y = 0; y < picture.height; ++y) {
        // Each old row lands shifted by the left and top margins; only the old row's bytes are
        // copied, so the border keeps its fill.
        std::copy_n(picture.Pixel(0, y), picture.RowBytes(), grown.Pixel(margins.left, y + margins.top));
        uint8_t* selected = grown.selection.empty()
                                ? nullptr
                                : grown.selection.data() + int64_t(y + margins.top) * w + margins.left;
        if (!selected) continue;
        if (makeSelection)
            std::fill_n(selected, picture.width, uint8_t{255});
        else
            std::copy_n(picture.selection.data() + int64_t(y) * picture.width, picture.width, selected);
    }
    // The picture is replaced only once every step has succeeded, so a failing call never leaves
    // it half grown.
    picture = std::move(grown);
    return true;
}

void Flatten(HostPicture& picture, const Colour& background) {
    if (!picture.transparency) return;
    const int planes = picture.planes;
    const uint8_t under[3] = {background.red, background.green, background.blue};
    uint8_t* out = picture.pixels.data();
    const uint8_t* in = picture.pixels.data();
    const int64_t count = int64_t(picture.width) * picture.height;
    // The conversion works in place: out advances 3 bytes a pixel while in advances planes bytes,
    // so with 4 planes the writes stay behind the reads.
    for (int64_t i = 0; i < count; ++i, in += planes, out += 3) {
        const int a = in[planes - 1];
        for (int c = 0; c < 3; ++c)
            out[c] = uint8_t((in[c] * a + under[c] * (255 - a) + 127) / 255);
    }
    picture.planes = 3;
    picture.transparency = false;
    // The buffer shrinks only after the loop, because the reads run over the old layout of planes
    // bytes a pixel.
    picture.pixels.resize(std::size_t(count) * 3);
}
