#include "engine/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/progress_monitor.h"
#include "platform/ui_services.h"

namespace {

// The given rectangle clipped to the image, or the whole image when none is given.
Rect Clip(const Rect* rect, const IMAGE& image) {
    Rect whole{0, 0, image.Width(), image.Height()};
    if (!rect) return whole;
    return Rect{std::clamp(rect->x0, 0, whole.x1), std::clamp(rect->y0, 0, whole.y1),
                std::clamp(rect->x1, 0, whole.x1), std::clamp(rect->y1, 0, whole.y1)};
}

// One row of the horizontal box filter, all B bytes of a pixel side by side. The sum for pixel 0 holds
// pixels 0..r; pixels beyond the ends are left out of it. `divide[sum]` is sum / (2r + 1).
template <int B>
void BoxRow(const uint8_t* in, uint8_t* out, int width, int r, const uint8_t* divide) {
    int32_t sum[B] = {};
    for (int j = 0; j <= r && j < width; ++j)
        for (int c = 0; c < B; ++c)
            sum[c] += in[j * B + c];
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < B; ++c)
            out[x * B + c] = divide[sum[c]];
        if (x + r + 1 < width)
            for (int c = 0; c < B; ++c)
                sum[c] += in[(x + r + 1) * B + c];
        if (x - r >= 0)
            for (int c = 0; c < B; ++c)
                sum[c] -= in[(x - r) * B + c];
    }
}

// Runs body(first, last) over [0, count) in bands on the workers, or in one piece here without them.
void Bands(WorkerPool* workers, int count, const std::function<void(int, int)>& body) {
    if (!workers) {
        body(0, count);
        return;
    }
    ProgressMonitor none;
    workers->Run(0, count, none, 0, body);
}

// Byte columns the vertical pass hands out together: whole cache lines, so that no two threads write
// the same one.
constexpr int kColumnBand = 1024;

// One horizontal and one vertical pass over the area [x0, x1) x [y0, y1) of `image`, in place; pixels
// beyond the area count as zeros. Rows of the horizontal pass (each from a copy of itself) and byte
// columns of the vertical pass are independent of each other. The vertical pass keeps the rows it has
// overwritten but still subtracts (the last r + 1) in `ring`, a row of it per image row modulo its height.
void BlurPass(IMAGE& image, IMAGE& ring, const Rect& area, int r, const uint8_t* divide,
              std::vector<int32_t>& sums, WorkerPool* workers) {
    const int width = area.Width(), height = area.Height(), bpp = image.Depth() / 8;
    const std::size_t offset = std::size_t(area.x0) * bpp;
    const int n = width * bpp;
    Bands(workers, height, [&](int first, int last) {
        std::vector<uint8_t> in(static_cast<std::size_t>(n));
        for (int y = first; y < last; ++y) {
            uint8_t* out = image.Rows(area.y0 + y, 0, 0) + offset;
            std::copy(out, out + n, in.begin());
            switch (bpp) {
                case 1:
                    BoxRow<1>(in.data(), out, width, r, divide);
                    break;
                case 2:
                    BoxRow<2>(in.data(), out, width, r, divide);
                    break;
                case 3:
                    BoxRow<3>(in.data(), out, width, r, divide);
                    break;
                default:
                    BoxRow<4>(in.data(), out, width, r, divide);
                    break;
            }
        }
    });
    // Vertical: a running sum for every byte column, walking rows in order.
    const int ringRows = ring.Height();
    Bands(workers, (n + kColumnBand - 1) / kColumnBand, [&](int first, int last) {
        const int c0 = first * kColumnBand, c1 = std::min(n, last * kColumnBand);
        int32_t* sum = sums.data();
        std::fill(sum + c0, sum + c1, 0);
        for (int y = 0; y <= r && y < height; ++y) {
            const uint8_t* in = image.Rows(area.y0 + y, 0, 0) + offset;
            for (int i = c0; i < c1; ++i)
                sum[i] += in[i];
        }
        for (int y = 0; y < height; ++y) {
            uint8_t* out = image.Rows(area.y0 + y, 0, 0) + offset;
            uint8_t* kept = ring.Rows(y % ringRows, 0, 0);
            for (int i = c0; i < c1; ++i) {
                kept[i] = out[i];
                out[i] = divide[sum[i]];
            }
            if (y + r + 1 < height) {
                const uint8_t* add = image.Rows(area.y0 + y + r + 1, 0, 0) + offset;
                for (int i = c0; i < c1; ++i)
                    sum[i] += add[i];
            }
            if (y - r >= 0) {
                const uint8_t* sub = ring.Rows((y - r) % ringRows, 0, 0);
                for (int i = c0; i < c1; ++i)
                    sum[i] -= sub[i];
            }
        }
    });
}

constexpr double kAngleStep = 0.02454296875;  // one 256th of a turn, with pi taken as 3.1415

}  // namespace

void CopyRect(IMAGE& destination, IMAGE& source, const Rect* destinationRect, const Rect* sourceRect) {
    if (!destination.HasContent() || !source.HasContent() || destination.Depth() != source.Depth() ||
        destination.Depth() < 8)
        return;
    const Rect d = Clip(destinationRect, destination);
    const Rect s = Clip(sourceRect, source);
    // Only the source's top-left corner counts; reading stops where the source image ends.
    const int width = std::min(d.Width(), source.Width() - s.x0);
    const int rows = std::min(d.Height(), source.Height() - s.y0);
    if (width <= 0 || rows <= 0) return;
    const std::size_t bytes = std::size_t(width) * destination.BytesPerPixel();
    if (&destination != &source) {
        for (int i = 0; i < rows; ++i)
            std::memcpy(destination.Pixel(d.y0 + i, d.x0), source.Pixel(s.y0 + i, s.x0), bytes);
        return;
    }
    // Within one image a row pointer lasts only until the next access, and rows may overlap: go through
    // a row buffer, in the order that reads every source row before it is overwritten.
    std::vector<uint8_t> row(bytes);
    const bool up = s.y0 < d.y0;
    for (int k = 0; k < rows; ++k) {
        const int i = up ? rows - 1 - k : k;
        std::memcpy(row.data(), source.Pixel(s.y0 + i, s.x0), bytes);
        std::memcpy(destination.Pixel(d.y0 + i, d.x0), row.data(), bytes);
    }
}

int Resample(IMAGE& destination, IMAGE& source, const Rect* destinationRect, const Rect* sourceRect,
             int /*method*/, int /*parameter*/) {
    if (!destination.HasContent() || !source.HasContent() || destination.Depth() != source.Depth() ||
        destination.Depth() < 8)
        return 0;
    const Rect d = Clip(destinationRect, destination);
    const Rect s = Clip(sourceRect, source);
    if (d.Empty() || s.Empty()) return 0;
    const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    if (dw == sw && dh == sh) {
        CopyRect(destination, source, &d, &s);
        return 1;
    }
    const int depth = destination.Depth();
    if (depth != 8 && depth != 24) return 0;
    const int bpp = depth / 8;
    // Nearest neighbour; the half step (sw / dw) / 2 is 0 when enlarging.
    std::vector<int> columns(dw);
    for (int x = 0; x < dw; ++x)
        columns[x] = (s.x0 + static_cast<int>(int64_t(x) * sw / dw) + (sw / dw) / 2) * bpp;
    for (int y = 0; y < dh; ++y) {
        const int sy = s.y0 + static_cast<int>(int64_t(y) * sh / dh) + (sh / dh) / 2;
        const uint8_t* in = source.Pixel(sy, 0);
        uint8_t* out = destination.Pixel(d.y0 + y, d.x0);
        if (bpp == 1) {
            for (int x = 0; x < dw; ++x)
                out[x] = in[columns[x]];
        } else {
            for (int x = 0; x < dw; ++x, out += 3) {
                const uint8_t* p = in + columns[x];
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
        }
    }
    return 1;
}

namespace {

// How the source pixels of one axis share themselves out over the destination pixels. On an axis of
// `from` source and `to` destination pixels (to <= from), source pixel i covers [i * to, (i + 1) * to)
// and destination pixel k covers [k * from, (k + 1) * from): each source pixel falls into one
// destination pixel or is split between two neighbours, and every destination pixel gathers `from`.
struct AxisShare {
    int first = 0;        // the destination pixel the source pixel starts in
    uint32_t weight = 0;  // its part there; the rest (to - weight) goes to first + 1
};

std::vector<AxisShare> ShareAxis(int from, int to) {
    std::vector<AxisShare> shares(static_cast<std::size_t>(from));
    for (int i = 0; i < from; ++i) {
        const int64_t begin = int64_t(i) * to, end = begin + to;
        const int first = static_cast<int>(begin / from);
        const int64_t boundary = int64_t(first + 1) * from;
        shares[i] = {first, static_cast<uint32_t>(end <= boundary ? to : boundary - begin)};
    }
    return shares;
}

}  // namespace

int Reduce(IMAGE& destination, IMAGE& source) {
    if (!destination.HasContent() || !source.HasContent() || destination.Depth() != source.Depth() ||
        destination.Depth() < 8)
        return 0;
    const int dw = destination.Width(), dh = destination.Height(), sw = source.Width(), sh = source.Height();
    if (dw > sw || dh > sh || (dw == sw && dh == sh)) return Resample(destination, source, nullptr, nullptr);
    const int depth = destination.Depth();
    if (depth != 8 && depth != 24) return 0;
    const int bpp = depth / 8, n = dw * bpp;
    const std::vector<AxisShare> columns = ShareAxis(sw, dw), rows = ShareAxis(sh, dh);
    // One source row gathered per destination column (at most 255 * sw each), then the rows gathered
    // into the destination rows they fall in: the current one and the next.
    std::vector<uint32_t> across(static_cast<std::size_t>(n));
    std::vector<uint64_t> current(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
    const uint64_t total = uint64_t(sw) * uint64_t(sh);
    int row = 0;
    auto emit = [&] {
        uint8_t* out = destination.Pixel(row, 0);
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>((current[i] + total / 2) / total);
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
        ++row;
    };
    for (int y = 0; y < sh; ++y) {
        while (rows[y].first > row)
            emit();
        std::fill(across.begin(), across.end(), 0);
        const uint8_t* in = source.Pixel(y, 0);
        for (int x = 0; x < sw; ++x) {
            const AxisShare& c = columns[x];
            const uint32_t rest = uint32_t(dw) - c.weight;
            for (int k = 0; k < bpp; ++k) {
                const uint32_t v = in[x * bpp + k];
                across[c.first * bpp + k] += v * c.weight;
                if (rest) across[(c.first + 1) * bpp + k] += v * rest;
            }
        }
        const uint64_t here = rows[y].weight, there = uint64_t(dh) - here;
        for (int i = 0; i < n; ++i) {
            current[i] += across[i] * here;
            if (there) next[i] += across[i] * there;
        }
    }
    while (row < dh)
        emit();
    return 1;
}

void ResizeImage(IMAGE& image, int width, int height, Rect* rect, int method, int parameter) {
    if (!image.HasContent() || width <= 0 || height <= 0) return;
    const int oldWidth = image.Width(), oldHeight = image.Height();
    if (width == oldWidth && height == oldHeight) return;
    IMAGE aside(kVmemPlain);
    aside.CopyFrom(image);
    image.Create(width, height, aside.Depth());
    std::memcpy(image.Palette(), aside.Palette(), std::size_t(aside.PaletteBytes()));  // keep the colours
    Resample(image, aside, nullptr, nullptr, method, parameter);
    if (!rect) return;
    // A rectangle that covered the old image covers the new one; others scale corner by corner.
    if (rect->x0 <= 0 && rect->y0 <= 0 && rect->x1 >= oldWidth && rect->y1 >= oldHeight) {
        *rect = Rect{0, 0, width, height};
        return;
    }
    auto scale = [](int32_t v, int to, int from) { return static_cast<int32_t>(int64_t(v) * to / from); };
    *rect = Rect{scale(rect->x0, width, oldWidth), scale(rect->y0, height, oldHeight),
                 scale(rect->x1, width, oldWidth), scale(rect->y1, height, oldHeight)};
}

int Blur(IMAGE& image, int r, int passes, WorkerPool* workers, const Rect* content) {
    if (r < 1 || passes < 1 || !image.HasContent() || image.Depth() < 8) return 0;
    if (image.Depth() == 16) platform::Diagnostic("16bit / IMAGE_Blur");
    // Zeros around the content stay zeros beyond the reach of the passes: only that area is blurred.
    Rect area{0, 0, image.Width(), image.Height()};
    if (content) {
        const int64_t grow = int64_t(r) * passes;
        auto clamp = [](int64_t v, int hi) { return int(std::clamp<int64_t>(v, 0, hi)); };
        area = Rect{clamp(content->x0 - grow, area.x1), clamp(content->y0 - grow, area.y1),
                    clamp(content->x1 + grow, area.x1), clamp(content->y1 + grow, area.y1)};
        if (area.Empty()) return 1;
    }
    const int width = image.Width(), height = image.Height();
    const int64_t divisor = 2 * int64_t(r) + 1;
    // A radius beyond the image adds only zeros: the same sums with a smaller window, the same divisor.
    const int reach = std::min(r, std::max(width, height));
    // Sums never exceed 255 x (samples in the window); a table turns each into sum / (2r + 1).
    std::vector<uint8_t> divide(std::size_t(255) * std::min<int64_t>(divisor, std::max(width, height)) + 1);
    for (std::size_t sum = 0; sum < divide.size(); ++sum)
        divide[sum] = static_cast<uint8_t>(int64_t(sum) / divisor);
    IMAGE ring(kVmemPlain);
    ring.Create(area.Width(), std::min(reach + 1, area.Height()), image.Depth());
    std::vector<int32_t> sums(std::size_t(area.Width()) * (image.Depth() / 8));
    for (int pass = 0; pass < passes; ++pass)
        BlurPass(image, ring, area, reach, divide.data(), sums, workers);
    return 1;
}

void FitAspect(Rect& rect, int w, int h) {
    const int oldWidth = rect.Width(), oldHeight = rect.Height();
    if (oldWidth <= 0 || oldHeight <= 0 || w <= 0 || h <= 0) return;
    int newWidth = oldWidth, newHeight = oldHeight;
    // oldWidth / oldHeight <= w / h, compared without rounding.
    if (int64_t(oldWidth) * h <= int64_t(w) * oldHeight)
        newHeight = std::max(1, static_cast<int>(int64_t(oldWidth) * h / w));
    else
        newWidth = std::max(1, static_cast<int>(int64_t(oldHeight) * w / h));
    rect.x0 += (oldWidth - newWidth) / 2;
    rect.y0 += (oldHeight - newHeight) / 2;
    rect.x1 = rect.x0 + newWidth;
    rect.y1 = rect.y0 + newHeight;
}

ColorHCY ToHCY(const ColorRGB& color) {
    const int r = color.red, g = color.green, b = color.blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    ColorHCY out;
    const int s = 151 * g + 77 * r + 28 * b;
    out.chroma = max - min;
    out.luma = s / 256;
    const int c = out.chroma;
    if (c < 1) {
        // Greys get a hue from their luma.
        out.hue = s / 512 + 168;
        if (out.hue > 251) out.hue = s / 512 - 84;
        return out;
    }
    if (r == max)
        out.hue = (g - b) * 42 / c;
    else if (g != max)
        out.hue = (r - g) * 42 / c + 168;
    else
        out.hue = (b - r) * 42 / c + 84;
    if (out.hue < 0) out.hue += 252;
    return out;
}

int FromHCY(int hue, int chroma, int luma, ColorRGB& color) {
    const int H = hue, C = chroma, Y = luma;
    int r = 0, g = 0, b = 0;
    // t moves the sector's largest channel so that the luma stays Y.
    switch (H >= 0 ? H / 42 : -1) {
        case 0:
            r = Y + (7518 - 151 * H) * C / 10752;
            g = r + (H - 42) * C / 42;
            b = r - C;
            break;
        case 1:
            g = Y + (77 * H - 2058) * C / 10752;
            r = g - (H - 42) * C / 42;
            b = g - C;
            break;
        case 2:
            g = Y + (6762 - 28 * H) * C / 10752;
            r = g - C;
            b = g + (H - 126) * C / 42;
            break;
        case 3:
            b = Y + (151 * H - 15792) * C / 10752;
            g = b - (H - 126) * C / 42;
            r = b - C;
            break;
        case 4:
            b = Y + (22512 - 77 * H) * C / 10752;
            r = b + (H - 210) * C / 42;
            g = b - C;
            break;
        case 5:
            r = Y + (28 * H + 462) * C / 10752;
            b = r - (H - 210) * C / 42;
            g = r - C;
            break;
        default:  // beyond the hue circle
            break;
    }
    int unclamped = 1;
    auto clamp = [&unclamped](int v) {
        if (v < 0 || v > 255) unclamped = 0;
        return std::clamp(v, 0, 255);
    };
    color.red = clamp(r);
    color.green = clamp(g);
    color.blue = clamp(b);
    return unclamped;
}

ColorHSV ToHSV(const ColorRGB& color) {
    const int r = color.red, g = color.green, b = color.blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int c = max - min;
    ColorHSV out;
    out.value = max;
    out.saturation = max == 0 ? 0 : c * 255 / max;
    if (c == 0) {
        out.hue = max / 2 + 168;
        if (out.hue > 251) out.hue = max / 2 - 84;
        return out;
    }
    // Each quotient is truncated on its own.
    if (b == max)
        out.hue = (r - max) * 42 / c + (max - g) * 42 / c + 168;
    else if (r == max)
        out.hue = (max - b) * 42 / c + (g - max) * 42 / c;
    else
        out.hue = (b - max) * 42 / c + (max - r) * 42 / c + 84;
    if (out.hue < 0) out.hue += 252;
    return out;
}

void FromHSV(int hue, int saturation, int value, ColorRGB& color) {
    const int H = hue, V = value;
    if (saturation == 0) {
        color = {V, V, V};
        return;
    }
    if (H < 0 || H / 42 > 5) return;
    const int lo = (255 - saturation) * V / 255;
    const int span = V - lo;
    auto q = [lo, span](int x) { return lo + span * x / 42; };
    switch (H / 42) {
        case 0:
            color = {V, q(H), lo};
            break;
        case 1:
            color = {q(84 - H), V, lo};
            break;
        case 2:
            color = {lo, V, q(H - 84)};
            break;
        case 3:
            color = {lo, q(168 - H), V};
            break;
        case 4:
            color = {q(H - 168), lo, V};
            break;
        default:
            color = {V, lo, q(252 - H)};
            break;
    }
}

AngleTable::AngleTable() {
    for (int i = 0; i < 256; ++i) {
        cosTable[i] = std::cos(i * kAngleStep);
        sinTable[i] = std::sin(i * kAngleStep);
    }
    // With pi taken as 3.1415 the quarter turns would be slightly off; they are set exactly.
    cosTable[0] = 1, sinTable[0] = 0;
    cosTable[64] = 0, sinTable[64] = 1;
    cosTable[128] = -1, sinTable[128] = 0;
    cosTable[192] = 0, sinTable[192] = -1;
    for (int i = 0; i < 32; ++i)
        tanTable[i] = static_cast<int32_t>(std::tan((i + 1) * kAngleStep) * 10000);
}

int AngleTable::Angle256(int dx, int dy) const {
    int64_t a = std::abs(int64_t(dy)), b = std::abs(int64_t(dx));
    const bool swapped = a > b;
    if (swapped) std::swap(a, b);
    // Octant angle from the tangent a / b, which lies in 0..1.
    const int64_t q = b > 0 ? a * 10000 / b : 0;
    int n = 0;
    while (n < 32 && q > tanTable[n])
        ++n;
    const int v = swapped ? 64 - n : n;
    int result;
    if (dx >= 0)
        result = dy < 0 ? 256 - v : v;
    else
        result = dy < 0 ? v + 128 : 128 - v;
    return result % 256;
}

const AngleTable& Angles() {
    static const AngleTable table;
    return table;
}

int BlendWithMask(IMAGE& destination, IMAGE& source, IMAGE& mask, const Rect* rect) {
    if (!destination.HasContent() || !source.HasContent() || !mask.HasContent()) return 0;
    // Everything is read at the destination's coordinates, so the three must match.
    if (destination.Depth() != 24 || source.Depth() != 24 || mask.Depth() != 8) return 0;
    const int width = destination.Width(), height = destination.Height();
    if (source.Width() != width || source.Height() != height || mask.Width() != width ||
        mask.Height() != height)
        return 0;
    const Rect area = Clip(rect, destination);
    if (area.Empty()) return 1;
    for (int y = area.y0; y < area.y1; ++y) {
        uint8_t* d = destination.Pixel(y, area.x0);
        const uint8_t* s = source.Pixel(y, area.x0);
        const uint8_t* m = mask.Pixel(y, area.x0);
        for (int x = 0; x < area.Width(); ++x, d += 3, s += 3) {
            const int a = m[x];
            if (a <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(d[c] + (s[c] - d[c]) * a / 255);
        }
    }
    return 1;
}

int FillMaskHoles(IMAGE& mask, const Rect* rect) {
    if (!mask.HasContent() || mask.Depth() != 8) return 0;
    const Rect area = Clip(rect, mask);
    if (area.Empty()) return 1;
    // The buffer keeps the rows as they were before this pass, so filled pixels never fill others.
    const uint8_t* centre = mask.OpenBlock(1, kBoundClamp);
    const int up = mask.BlockRowLength();
    for (int y = area.y0; y < area.y1; ++y) {
        mask.Block(y);
        uint8_t* row = mask.Pixel(y, 0);
        for (int x = area.x0; x < area.x1; ++x) {
            if (centre[x - up] && centre[x + up] && centre[x - 1] && centre[x + 1]) row[x] = 255;
        }
    }
    mask.CloseBlock();
    return 1;
}
