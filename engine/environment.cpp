// Environment stage: every object pixel looks up a point of the environment picture, displaced by the
// surface slope and mirrored, for the shading to mix in as a reflection.
#include <algorithm>

#include "engine/colour_adjust.h"
#include "engine/curves.h"
#include "engine/renderer.h"
#include "engine/utilities.h"

int Renderer::EnvironmentStage(const RenderRequest& r, int start, int end) {
    stageCode = kStageEnvironment;
    IMAGE& env = *r.environment;
    const int ew = env.Width(), eh = env.Height();
    // Environment coordinates carry 8 fractional bits: eW and eH are sizes in 1/256 pixels, and u
    // and v below split into a column or row (/ 256) and a fraction (& 255).
    const int64_t eW = 256 * int64_t(ew), eH = 256 * int64_t(eh);
    const int64_t pw = r.image->Width(), ph = r.image->Height();
    const int gw = heightGrid.Width(), gh = heightGrid.Height();

    // The part of the environment with the picture's aspect, and the window of it that is shown.
    Rect crop{0, 0, int32_t(eW), int32_t(eH)};
    FitAspect(crop, int(pw), int(ph));
    // Window size in thousandths of the crop: ForeGroundScale 0 shows all of it (1000), 50 shows
    // 501/1000, and 100 shows 2/1000.
    const int64_t z = 998 * int64_t(100 - std::clamp(r.ForeGroundScale, 0, 100)) / 100 + 2;
    const int64_t wW = int64_t(crop.x1 - crop.x0) * z / 1000, wH = int64_t(crop.y1 - crop.y0) * z / 1000;
    // The window is centred on the crop and shifted by the offsets, taken as percentages of the
    // full environment size; the X offset is subtracted and the Y offset added.
    const int64_t wx0 = (int64_t(crop.x0) + crop.x1) / 2 - int64_t(r.ForeGroundOffX) * eW / 100 - wW / 2;
    const int64_t wy0 = (int64_t(crop.y0) + crop.y1) / 2 + int64_t(r.ForeGroundOffY) * eH / 100 - wH / 2;
    // F turns a height difference between neighbouring grid cells into a displacement in
    // environment units.
    const double F = double(std::min(eW, eH)) * 0.1 / NormalZ(r.Height);

    uint8_t contrast[256];
    // A contrast of 0 gives steepness 0, which LogisticCurve turns into the identity line. The
    // adjustment runs only when some setting is nonzero.
    LogisticCurve(contrast, r.ForeGroundContrast * 0.001, r.ForeGroundThv / 255.0, 0.0, 1.0);
    ColourAdjust adjust;
    adjust.on =
        r.ForeGroundHue != 0 || r.ForeGroundCroma != 0 || r.ForeGroundLight != 0 || r.ForeGroundContrast != 0;
    adjust.hue = r.ForeGroundHue;
    adjust.chroma = r.ForeGroundCroma;
    adjust.light = r.ForeGroundLight;
    adjust.contrast = contrast;

    if (!environmentGrid.HasContent() || environmentGrid.Width() != gw || environmentGrid.Height() != gh)
        environmentGrid.Create(gw, gh, 24);
    monitor.Begin(start, end, gh - 2 * kGridMargin);

    const uint8_t* envBase = env.Pixel(0, 0);
    const int envStride = env.Stride();
    // Height-grid stride in 32-bit cells, so hrow[i + rowInts] and hrow[i - rowInts] are grid rows
    // j + 1 and j - 1.
    const int rowInts = heightGrid.Stride() / 4;
    // A picture one pixel wide or high has only column or row 0 to sample.
    const int colLow = std::min(1, ew - 1), rowLow = std::min(1, eh - 1);
    // Each row reads the height grid and writes only its own cells of the environment grid.
    auto environmentRow = [&](int j) {
        const int64_t py = r.workY0 - kGridMargin + j;
        const uint8_t* mrow = r.mask->Rows(int(py), 0, r.workX0);
        const int32_t* hrow = heightGrid.RowsAs<int32_t>(j, 1, 0);
        uint8_t* erow = environmentGrid.Rows(j, 0, 0);
        for (int i = kGridMargin; i <= gw - kGridMargin - 1; ++i) {
            // Pixels outside the mask are skipped, and their environment cells are not written.
            if (mrow[i - kGridMargin] == 0) continue;
            const int64_t px = r.workX0 - kGridMargin + i;
            // The slope comes from central differences of the height grid, and it shifts the
            // sample point away from the plain window position.
            const double dx = double(hrow[i - 1]) - double(hrow[i + 1]);
            const double dy = double(hrow[i + rowInts]) - double(hrow[i - rowInts]);
            const int64_t u = px * wW / pw + wx0 + int64_t(dx * F);
            const int64_t v = py * wH / ph + wy0 - int64_t(dy * F);
            const int fu = int(u & 255), fv = int(v & 255);
            // Columns are counted from the right edge, which mirrors the picture. As u grows, c
            // falls, so cPrev is the next sample along u and fu weights towards it.
            const int c = int(std::clamp<int64_t>(ew - u / 256 - 1, colLow, ew - 1));
            const int row = int(std::clamp<int64_t>(v / 256, rowLow, eh - 1));
            const int row1 = std::min(row + 1, eh - 1);
            const int cPrev = std::max(c - 1, 0);
            const uint8_t* p0 = envBase + int64_t(row) * envStride;
            const uint8_t* p1 = envBase + int64_t(row1) * envStride;
            int colour[3];
            for (int ch = 0; ch < 3; ++ch) {
                const int a = p0[c * 3 + ch], b = p0[cPrev * 3 + ch];
                const int top = a + (b - a) * fu / 256;
                const int a1 = p1[c * 3 + ch], b1 = p1[cPrev * 3 + ch];
                const int bottom = a1 + (b1 - a1) * fu / 256;
                // Bilinear blend of four samples, done per channel in blue, green, red order; fu =
                // 64 puts top a quarter of the way from a to b.
                colour[ch] = top + (bottom - top) * fv / 256;
            }
            if (adjust.on) adjust.Apply(colour);
            uint8_t* cell = erow + i * 3;
            for (int ch = 0; ch < 3; ++ch)
                cell[ch] = uint8_t(std::clamp(colour[ch], 0, 255));
        }
    };
    // Rows receives the range of inner grid rows and calls back with spans [first, last); a false
    // result reports the stage as cancelled.
    const bool done = Rows(kGridMargin, gh - kGridMargin, true, [&](int first, int last) {
        for (int j = first; j < last; ++j)
            environmentRow(j);
    });
    return done ? kDone : kCancelled;
}
