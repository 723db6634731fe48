// The strip protocol: the host delivers the filter rectangle a strip of rows at a time, top to bottom,
// after each advanceState. Host rows run top-down, buffer rows bottom-up.
#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#include "engine/wavefront.h"
#include "filter/render_driver.h"

namespace {

void SetStrip(FilterRecord& record, int32_t top, int32_t bottom) {
    for (PiRect* rect : {&record.inRect, &record.outRect, &record.maskRect}) {
        rect->left = record.filterRect.left;
        rect->right = record.filterRect.right;
        rect->top = top;
        rect->bottom = bottom;
    }
}

// The layer's transparency is the fourth plane of a pixel; a layer with fewer planes has none.
bool HasTransparencyPlane(const FilterRecord& record, int pixelBytes) {
    return record.inTransparencyMask != 0 && pixelBytes >= 4;
}

int InPixelBytes(const FilterRecord& record) {
    return record.inHiPlane - record.inLoPlane + 1;
}

int OutPixelBytes(const FilterRecord& record) {
    return record.outHiPlane - record.outLoPlane + 1;
}

}  // namespace

PiError ReadHostImage(Application& app, FilterRecord& record, int rowsPerStrip) {
    IMAGE& colour = *app.colour;
    IMAGE& mask = *app.mask;
    const int width = colour.Width(), height = colour.Height();
    const int stride = InPixelBytes(record);
    const bool selection = record.haveMask != 0;
    const bool transparency = !selection && HasTransparencyPlane(record, stride);
    app.wholeImage = !selection && !transparency;
    app.objectIsTransparency = transparency;
    const bool layerAlpha = selection && HasTransparencyPlane(record, stride);
    if (layerAlpha)
        app.layerAlpha.Create(width, height, 8);
    else
        app.layerAlpha.Destroy();
    int minX = width, minY = height, maxX = -1, maxY = -1;
    std::mutex boxMutex;
    ProgressMonitor none;

    const int rows = std::max(rowsPerStrip, 1);
    PiError error = kPiNoError;
    app.readEnd = record.filterRect.top;
    for (int32_t top = record.filterRect.top; top < record.filterRect.bottom; top += rows) {
        const int32_t bottom = std::min(top + rows, record.filterRect.bottom);
        SetStrip(record, top, bottom);
        error = record.advanceState();
        if (error == kPiNoError && (!record.inData || (selection && !record.maskData)))
            error = kPiErrBadParameters;
        if (error != kPiNoError) break;
        // The strip's rows are independent of each other: they are taken apart on the renderer's
        // workers, each band finding its own part of the object box (rows through Rows(), which, unlike
        // Pixel(), keeps no state in the image).
        const auto readRows = [&](int32_t first, int32_t last) {
            int bandMinX = width, bandMinY = height, bandMaxX = -1, bandMaxY = -1;
            for (int32_t r = first; r < last; ++r) {
                const int y = height - 1 - (r - record.filterRect.top);
                const uint8_t* in =
                    static_cast<const uint8_t*>(record.inData) + int64_t(r - top) * record.inRowBytes;
                uint8_t* bgr = colour.Rows(y, 0, 0);
                for (int x = 0; x < width; ++x, in += stride, bgr += 3) {
                    bgr[0] = in[2];
                    bgr[1] = in[1];
                    bgr[2] = in[0];
                }
                uint8_t* m = mask.Rows(y, 0, 0);
                if (layerAlpha) {
                    const uint8_t* t =
                        static_cast<const uint8_t*>(record.inData) + int64_t(r - top) * record.inRowBytes + 3;
                    uint8_t* l = app.layerAlpha.Rows(y, 0, 0);
                    for (int x = 0; x < width; ++x, t += stride)
                        l[x] = *t;
                }
                if (selection) {
                    const uint8_t* s =
                        static_cast<const uint8_t*>(record.maskData) + int64_t(r - top) * record.maskRowBytes;
                    std::copy(s, s + width, m);
                } else if (transparency) {
                    const uint8_t* t =
                        static_cast<const uint8_t*>(record.inData) + int64_t(r - top) * record.inRowBytes + 3;
                    for (int x = 0; x < width; ++x, t += stride)
                        m[x] = *t;
                } else {
                    std::fill(m, m + width, uint8_t{255});
                }
                // The object box: every pixel with a non-zero mask value widens it.
                const uint8_t* firstSet = std::find_if(m, m + width, [](uint8_t v) { return v != 0; });
                if (firstSet == m + width) continue;
                const uint8_t* lastSet =
                    std::find_if(std::make_reverse_iterator(m + width), std::make_reverse_iterator(m),
                                 [](uint8_t v) { return v != 0; })
                        .base();
                bandMinX = std::min(bandMinX, int(firstSet - m));
                bandMaxX = std::max(bandMaxX, int(lastSet - m) - 1);
                bandMinY = std::min(bandMinY, y);
                bandMaxY = std::max(bandMaxY, y);
            }
            if (bandMaxX < 0) return;
            std::lock_guard<std::mutex> lock(boxMutex);
            minX = std::min(minX, bandMinX);
            maxX = std::max(maxX, bandMaxX);
            minY = std::min(minY, bandMinY);
            maxY = std::max(maxY, bandMaxY);
        };
        if (app.renderer)
            app.renderer->workers.Run(top, bottom, none, 0, readRows);
        else
            readRows(top, bottom);
        app.readEnd = bottom;
    }
    app.objectBox = maxX < 0 ? Rect{} : Rect{minX, minY, maxX + 1, maxY + 1};
    if (transparency) FillHiddenColours(colour, mask, app.renderer ? &app.renderer->workers : nullptr);
    return error;
}

namespace {

// One row of a chamfer sweep (3 straight, 4 diagonal) over cells lo .. hi - 1, in the sweep's order:
// left to right when `forward`, else right to left. A cell may come nearer through the cell before it
// in its row, then through the row `back` (the row before in the sweep; null for the first): its cell
// before, its own and its cell ahead, in that order, the first of equal candidates winning. The back
// row's best candidate does not depend on the row itself, so it is found for a run of cells first, in a
// loop without a chain from cell to cell; only the cell before stays a chain.
template <bool forward>
void SweepRow(uint16_t* d, uint8_t* c, const uint16_t* back, const uint8_t* backColour, int width, int lo,
              int hi) {
    constexpr int kRun = 256;
    int32_t best[kRun];
    int8_t from[kRun];
    const int before = forward ? -1 : 1;
    for (int run = 0; run < hi - lo; run += kRun) {
        const int n = std::min(kRun, hi - lo - run);
        const int first = forward ? lo + run : hi - run - n;  // the run's cells, left to right
        if (back) {
            for (int i = 0; i < n; ++i) {
                const int x = first + i;
                const int32_t left = x > 0 ? back[x - 1] + 4 : INT32_MAX;
                const int32_t up = back[x] + 3;
                const int32_t right = x + 1 < width ? back[x + 1] + 4 : INT32_MAX;
                const int32_t a = forward ? left : right, b = forward ? right : left;
                int32_t value = a;
                int8_t at = static_cast<int8_t>(before);
                if (up < value) {
                    value = up;
                    at = 0;
                }
                if (b < value) {
                    value = b;
                    at = static_cast<int8_t>(-before);
                }
                best[i] = value;
                from[i] = at;
            }
        }
        // Without branches: a pixel that keeps its colour copies it onto itself, and a covered one
        // (distance 0) is never beaten by a candidate of at least 3.
        for (int k = 0; k < n; ++k) {
            const int i = forward ? k : n - 1 - k;
            const int x = first + i;
            const int xb = x + before;
            int32_t value = d[x];
            const uint8_t* source = c + x * 3;
            if (xb >= 0 && xb < width) {
                const int32_t candidate = d[xb] + 3;
                source = candidate < value ? c + xb * 3 : source;
                value = std::min(value, candidate);
            }
            if (back) {
                source = best[i] < value ? backColour + (x + from[i]) * 3 : source;
                value = std::min(value, best[i]);
            }
            d[x] = static_cast<uint16_t>(value);
            const uint8_t r0 = source[0], r1 = source[1], r2 = source[2];
            c[x * 3] = r0;
            c[x * 3 + 1] = r1;
            c[x * 3 + 2] = r2;
        }
    }
}

}  // namespace

void FillHiddenColours(IMAGE& colour, IMAGE& mask, WorkerPool* workers) {
    const int width = colour.Width(), height = colour.Height();
    if (width <= 0 || height <= 0 || mask.Width() != width || mask.Height() != height) return;
    WorkerPool alone(1);
    WorkerPool& pool = workers ? *workers : alone;
    ProgressMonitor none;
    // Chamfer distances (3 straight, 4 diagonal) to the nearest pixel with coverage, in two sweeps; a
    // pixel that comes nearer through a neighbour takes that neighbour's colour.
    IMAGE distance;
    distance.Create(width, height, 16);
    std::atomic<bool> covered{false}, hidden{false};
    pool.Run(0, height, none, 0, [&](int first, int last) {
        bool anyCovered = false, anyHidden = false;
        for (int y = first; y < last; ++y) {
            const uint8_t* m = mask.Rows(y, 0, 0);
            uint16_t* d = distance.RowsAs<uint16_t>(y, 0, 0);
            for (int x = 0; x < width; ++x) {
                d[x] = m[x] ? 0 : UINT16_MAX;
                anyCovered |= m[x] != 0;
                anyHidden |= m[x] == 0;
            }
        }
        if (anyCovered) covered.store(true, std::memory_order_relaxed);
        if (anyHidden) hidden.store(true, std::memory_order_relaxed);
    });
    if (!covered || !hidden) return;
    const int64_t colourStride = colour.Stride(), distanceStride = distance.Stride() / 2;
    // A pixel reads the pixel before it in its row and three of the row before, one of them a pixel
    // ahead: the sweeps may run as a wavefront on the workers and give the same pixels.
    RunWavefront(pool, none, height, width, 1, [&](int y, int x0, int x1) {
        uint16_t* d = distance.RowsAs<uint16_t>(y, 1, 0);
        uint8_t* c = colour.Rows(y, 1, 0);
        SweepRow<true>(d, c, y > 0 ? d - distanceStride : nullptr, y > 0 ? c - colourStride : nullptr, width,
                       x0, x1);
    });
    RunWavefront(pool, none, height, width, 1, [&](int n, int k0, int k1) {
        const int y = height - 1 - n;
        uint16_t* d = distance.RowsAs<uint16_t>(y, 1, 0);
        uint8_t* c = colour.Rows(y, 1, 0);
        const bool below = y + 1 < height;
        SweepRow<false>(d, c, below ? d + distanceStride : nullptr, below ? c + colourStride : nullptr, width,
                        width - k1, width - k0);
    });
}

void BlendResultPixel(const uint8_t* in, uint8_t* out, int planes, bool transparencyPlane, bool eraseOut,
                      int red, int green, int blue, int a, bool objectIsTransparency) {
    const int res[3] = {red, green, blue};
    auto blend = [&](int p) { return static_cast<uint8_t>(in[p] + (res[p] - in[p]) * a / 255); };
    if (a == 0) {
        if (out != in) std::copy(in, in + planes, out);
        if (transparencyPlane && (eraseOut || objectIsTransparency)) out[planes - 1] = 0;
        return;
    }
    if (!transparencyPlane) {
        if (planes == 3) {
            for (int p = 0; p < 3; ++p)
                out[p] = blend(p);
        } else {
            for (int p = 0; p < planes; ++p)
                out[p] = p < 3 ? static_cast<uint8_t>(res[p]) : static_cast<uint8_t>(a);
        }
        return;
    }
    if (a >= 255 || objectIsTransparency) {
        for (int p = 0; p < planes; ++p)
            out[p] = p < 3 ? static_cast<uint8_t>(res[p]) : static_cast<uint8_t>(a);
        return;
    }
    // Partly covered over a layer that carries its own transparency t: the colour moves
    // towards the result by a / max(a, t) rather than by a / 255. The layer's transparency already holds
    // the edge's coverage, so blending by the coverage again would darken every soft edge with the
    // colour that transparent pixels hide. With t = 255 this is the opaque layer's rule; with t <= a the
    // colour is the rendered one.
    const int t = in[3];
    const int reach = std::max(a, t);
    for (int p = 0; p < planes; ++p)
        out[p] = p < 3 ? static_cast<uint8_t>(in[p] + (res[p] - in[p]) * a / reach)
                       : static_cast<uint8_t>(std::max<int>(a, in[p]));
}

PiError WriteHostImage(Application& app, FilterRecord& record, int rowsPerStrip) {
    IMAGE& colour = *app.colour;
    IMAGE& mask = *app.mask;
    const int width = colour.Width(), height = colour.Height();
    const int inStride = InPixelBytes(record), outStride = OutPixelBytes(record);
    // Both sides of a pixel must hold the same planes, at least the three colours.
    if (inStride != outStride || outStride < 3) return kPiErrBadParameters;
    const bool transparency = HasTransparencyPlane(record, outStride);
    const bool eraseOut = app.style.EraseOut != 0;
    const bool meltToTransparency = transparency && app.objectIsTransparency;

    const int rows = std::max(rowsPerStrip, 1);
    ProgressMonitor none;
    for (int32_t top = record.filterRect.top; top < record.filterRect.bottom; top += rows) {
        const int32_t bottom = std::min(top + rows, record.filterRect.bottom);
        SetStrip(record, top, bottom);
        if (PiError error = record.advanceState(); error != kPiNoError) return error;
        if (!record.inData || !record.outData) return kPiErrBadParameters;
        // The strip's rows are blended independently of each other, on the renderer's workers.
        const auto blendRows = [&](int32_t first, int32_t last) {
            for (int32_t r = first; r < last; ++r) {
                const int y = height - 1 - (r - record.filterRect.top);
                const uint8_t* in =
                    static_cast<const uint8_t*>(record.inData) + int64_t(r - top) * record.inRowBytes;
                uint8_t* out = static_cast<uint8_t*>(record.outData) + int64_t(r - top) * record.outRowBytes;
                const uint8_t* bgr = colour.Rows(y, 0, 0);
                const uint8_t* m = mask.Rows(y, 0, 0);
                // Where the host reads and writes the same pixels, an uncovered one that keeps its
                // transparency is left as it is: such stretches are passed over. (A melted-away pixel
                // of an object that is the layer's transparency is uncovered but turns transparent.)
                const bool keepUncovered = in == out && !(transparency && eraseOut);
                const bool melt = meltToTransparency && r < app.readEnd;
                for (int x = 0; x < width; ++x) {
                    const uint8_t* pixelIn = in + int64_t(x) * inStride;
                    if (keepUncovered && m[x] == 0 && !(melt && pixelIn[inStride - 1] != 0)) continue;
                    BlendResultPixel(pixelIn, out + int64_t(x) * outStride, outStride, transparency, eraseOut,
                                     bgr[x * 3 + 2], bgr[x * 3 + 1], bgr[x * 3], m[x], melt);
                }
            }
        };
        if (app.renderer)
            app.renderer->workers.Run(top, bottom, none, 0, blendRows);
        else
            blendRows(top, bottom);
    }
    return kPiNoError;
}
