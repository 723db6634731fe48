// Texture stage: a tiling texture wrapped over the relief, with alpha from its brightness, colour
// adjustment and an optional bump that raises or carves the relief.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/colour_adjust.h"
#include "engine/curves.h"
#include "engine/renderer.h"

namespace {

// One texel's blue, green, red.
struct Texel {
    // Channels are held as int so that differences between texels can go negative during
    // interpolation.
    int c[3];
};

// Interpolates from a to b by f/256; f is an 8-bit fraction. For a = 200, b = 100, f = 128: (-100
// * 128) >> 8 = -50, giving 150.
inline Texel Lerp(const Texel& a, const Texel& b, int f) {
    Texel t;
    for (int ch = 0; ch < 3; ++ch)
        t.c[ch] = a.c[ch] + (((b.c[ch] - a.c[ch]) * f) >> 8);
    return t;
}

// Maps v into [0, period) for negative v too, so Wrap(-1, 512) is 511. The period must be
// positive.
inline int64_t Wrap(int64_t v, int64_t period) {
    return ((v % period) + period) % period;
}

}  // namespace

// Fills textureGrid with each masked cell's colour and alpha. With a bump, it also raises or
// lowers heightGrid and sets L to the largest bumped height. It returns kCancelled when the row
// run stops.
int Renderer::TextureStage(const RenderRequest& r, int start, int end) {
    stageCode = kStageTexture;
    IMAGE& tex = *r.texture;
    const int gw = heightGrid.Width(), gh = heightGrid.Height();

    // A preview that kept the relief gets its un-bumped heights back before a new bump.
    if (r.preview && !reliefRebuilt && bumpApplied) {
        // Copies back the heights that an earlier preview saved into scratchGrid before its bump
        // (see below), four bytes per cell.
        Rows(0, gh, false, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                std::memcpy(heightGrid.Rows(y, 0, 0), scratchGrid.Rows(y, 0, 0), std::size_t(gw) * 4);
        });
        L = bumpSavedLength;
        // Marks the heights as renewed so that B below is not forced to zero.
        heightsRenewed = true;
    }

    const int tw = tex.Width(), th = tex.Height();
    // Texture coordinates are in 1/256 texel. tW and tH are the wrap periods.
    const int64_t tW = 256 * int64_t(tw), tH = 256 * int64_t(th);
    const double D = r.diagonal;
    const double dT = std::sqrt(double(tw) * tw + double(th) * th);
    const int scale = std::clamp(r.TextureScale, 0, 100);
    // k is the 1/256-texel step per grid cell. A larger TextureScale shrinks k and so enlarges the
    // texture: scale 0 gives 1.01^4 ≈ 1.04 times dT * 10000 / D, while scale 100 gives 1e-8 times
    // that.
    const double k = std::pow((101 - scale) / 100.0, 4.0) * dT * 10000.0 / D;
    // Offsets are percentages of the texture size. With TextureOffX 50 and tw 64, the offset is
    // 8192, which is 32 texels.
    const int64_t ox = int64_t(r.TextureOffX) * tW / 100, oy = int64_t(r.TextureOffY) * tH / 100;
    const double bend = std::clamp(r.TextureBend, 0, 100) * double(std::clamp(r.Height, 0, 100)) * 2e-6 / D;
    const int bump = std::clamp(r.TextureBump, -100, 100);
    // The bump amplitude grows with the cube of the percentage. With bump 50 and D 1000, B is
    // 0.125 * 50000 = 6250; a negative bump carves.
    int64_t B = bump == 0 ? 0 : int64_t(std::pow(std::abs(bump) / 100.0, 3.0) * D * 50.0);
    if (bump < 0) B = -B;
    if (!heightsRenewed) B = 0;
    int64_t cx, cy;
    // TexLocate 0 centres the texture on the grid. Otherwise the origin follows the work
    // rectangle's centre scaled by k.
    if (r.TexLocate == 0) {
        cx = tW / 2;
        cy = tH / 2;
    } else {
        cx = int64_t((r.workX0 + r.workX1) / 2 * k);
        cy = int64_t((r.workY0 + r.workY1) / 2 * k);
    }
    const int wight = std::clamp(r.TextureWight, -100, 100);
    const int opacity = std::clamp(r.opacity, 0, 256);
    // aw is the weight, in 256ths, of the alpha-aware colour. With wight 100 and opacity 128 it is
    // 128; an opaque render gets 0 and alpha stays 0.
    const int aw = opacity == 256 ? 0 : std::abs(wight) * (256 - opacity) / 100;

    uint8_t contrast[256], alphaCurve[256], bumpCurve[256];
    const double centre = r.TextureThv / 255.0;
    LogisticCurve(contrast, r.TextureContrast * 0.001, centre, 0.0, 1.0);
    // The last two arguments swap with the sign of the weight, so a negative weight reverses which
    // brightnesses receive alpha.
    if (wight > 0)
        LogisticCurve(alphaCurve, 0.1, centre, 0.0, std::abs(wight) / 100.0);
    else
        LogisticCurve(alphaCurve, 0.1, centre, std::abs(wight) / 100.0, 0.0);
    LogisticCurve(bumpCurve, 0.05, centre, 0.0, 1.0);
    SmoothCurve(bumpCurve, 10);
    ColourAdjust adjust;
    adjust.on = r.TextureHue != 0 || r.TextureCroma != 0 || r.TextureLight != 0 || r.TextureContrast != 0;
    adjust.hue = r.TextureHue;
    adjust.chroma = r.TextureCroma;
    adjust.light = r.TextureLight;
    // The adjuster points at the local contrast table, which lives only for this call.
    adjust.contrast = contrast;

    // Only a preview keeps the un-bumped heights for the next preview; a final render has released the
    // scratch grid by now.
    if (B != 0 && r.preview) {
        Rows(0, gh, false, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                std::memcpy(scratchGrid.Rows(y, 0, 0), heightGrid.Rows(y, 0, 0), std::size_t(gw) * 4);
        });
        bumpSavedLength = L;
        bumpApplied = true;
    } else {
        bumpApplied = false;
    }
    if (!textureGrid.HasContent() || textureGrid.Width() != gw || textureGrid.Height() != gh)
        textureGrid.Create(gw, gh, 32);

    const uint8_t* texBase = tex.Pixel(0, 0);
    const int texStride = tex.Stride();
    auto texel = [&](int64_t x, int64_t y) {
        const uint8_t* p = texBase + y * texStride + x * 3;
        return Texel{{p[0], p[1], p[2]}};
    };
    // Alpha is the luma passed through the alpha curve and then the contrast curve.
    auto alphaOf = [&](const Texel& t) { return int(contrast[alphaCurve[Luma(t.c[0], t.c[1], t.c[2])]]); };

    monitor.Begin(start, end, gh - 2 * kGridMargin);
    // Each row reads and writes only its own cells; the largest bumped height is the largest of the
    // bands' largest.
    std::mutex largestLock;
    int64_t largest = 0;
    auto textureRow = [&](int j, int64_t& bandLargest) {
        // Grid row j is picture row workY0 + j - kGridMargin. The mask row starts at workX0, hence
        // the index i - kGridMargin.
        const uint8_t* mrow = r.mask->Rows(r.workY0 + j - kGridMargin, 0, r.workX0);
        int32_t* hrow = heightGrid.RowsAs<int32_t>(j, 0, 0);
        uint8_t* trow = textureGrid.Rows(j, 0, 0);
        for (int i = kGridMargin; i <= gw - kGridMargin - 1; ++i) {
            // Cells outside the mask keep whatever the grid already held.
            if (mrow[i - kGridMargin] == 0) continue;
            const int32_t h = hrow[i];
            // Heights below 0 (a negative bevel weight) would let the divisor reach 0.
            const double f = k / (1.0 + std::max(h, 0) * bend);
            const int64_t u = Wrap(int64_t((i - gw / 2) * f) - ox + cx, tW);
            const int64_t v = Wrap(int64_t((j - gh / 2) * f) - oy + cy, tH);
            // Because Wrap keeps u non-negative, division and masking split it cleanly into a
            // texel index and a fraction.
            const int64_t iu = u / 256, iv = v / 256;
            const int fu = int(u & 255), fv = int(v & 255);
            // The neighbour index wraps to 0 at the texture edge, so tiles join without a seam.
            const int64_t iu1 = (iu + 1) % tw, iv1 = (iv + 1) % th;
            const Texel c00 = texel(iu, iv), c10 = texel(iu1, iv), c01 = texel(iu, iv1),
                        c11 = texel(iu1, iv1);
            const Texel top = Lerp(c00, c10, fu), bottom = Lerp(c01, c11, fu);
            const Texel P = Lerp(top, bottom, fv);

            int colour[3] = {P.c[0], P.c[1], P.c[2]};
            int alpha = 0;
            if (aw > 0) {
                // Alpha-aware colour: a see-through texel does not bleed its colour into its neighbours.
                const int a00 = alphaOf(c00), a10 = alphaOf(c10), a01 = alphaOf(c01), a11 = alphaOf(c11);
                int topA = a00, bottomA = a01;
                Texel topC = top, bottomC = bottom;
                // When either texel of a pair has alpha 128 or less, the pair's alpha is
                // interpolated and its colour is taken whole from one texel: the right one if it
                // has any alpha.
                if (a00 <= 128 || a10 <= 128) {
                    topA = a00 + (((a10 - a00) * fu) >> 8);
                    topC = a10 > 0 ? c10 : c00;
                }
                if (a01 <= 128 || a11 <= 128) {
                    bottomA = a01 + (((a11 - a01) * fu) >> 8);
                    bottomC = a11 > 0 ? c11 : c01;
                }
                Texel aware;
                // When both pairs are mostly opaque, the colour is interpolated and alpha is the
                // top pair's. Otherwise alpha is interpolated and the colour comes from one pair.
                if (topA > 128 && bottomA > 128) {
                    aware = Lerp(topC, bottomC, fv);
                    alpha = topA;
                } else {
                    alpha = topA + (((bottomA - topA) * fv) >> 8);
                    aware = alpha > 128 ? topC : bottomC;
                }
                for (int ch = 0; ch < 3; ++ch)
                    colour[ch] = P.c[ch] + (((aware.c[ch] - P.c[ch]) * aw) >> 8);
            }
            if (adjust.on) adjust.Apply(colour);
            uint8_t* cell = trow + i * 4;
            for (int ch = 0; ch < 3; ++ch)
                cell[ch] = uint8_t(std::clamp(colour[ch], 0, 255));
            cell[3] = uint8_t(std::clamp(alpha, 0, 255));

            if (B != 0) {
                // 128 on the bump curve leaves the height unchanged. With B = 6250 and g = 192,
                // the height rises by 3125; g = 0 lowers it by B, and the result is held at 0 or
                // above.
                const int g = bumpCurve[contrast[Luma(P.c[0], P.c[1], P.c[2])]];
                const int64_t bumped = std::max<int64_t>(0, h + (g - 128) * B / 128);
                hrow[i] = int32_t(bumped);
                bandLargest = std::max(bandLargest, bumped);
            }
        }
    };
    // Each band keeps its own maximum and merges it once, under the lock.
    const bool done = Rows(kGridMargin, gh - kGridMargin, true, [&](int first, int last) {
        int64_t bandLargest = 0;
        for (int j = first; j < last; ++j)
            textureRow(j, bandLargest);
        const std::lock_guard<std::mutex> lock(largestLock);
        largest = std::max(largest, bandLargest);
    });
    if (!done) return kCancelled;
    // L is at least 1, even when every bumped height is 0.
    if (B != 0) L = int32_t(std::max<int64_t>(largest, 1));
    return kDone;
}
