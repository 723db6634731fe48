// Shadow stage: the object's silhouette cast away from both lights onto the ground, softened, kept in
// an 8-bit shadow image with a margin around the picture; then the see-through copy is darkened by it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/renderer.h"
#include "engine/utilities.h"

namespace {

// An offset in whole pixels, kept well inside 32 bits for lights close to the horizon.
int32_t Offset(double v) {
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

bool Renderer::ShadowReusable(const RenderRequest& r) const {
    const RenderRequest& p = previous;
    if (!r.preview) return false;
    if (r.image != p.image || r.diagonal != p.diagonal || r.shadowWeight != p.shadowWeight ||
        r.ShadowDif != p.ShadowDif || r.ShadowDist != p.ShadowDist ||
        r.ShadowEnableMain != p.ShadowEnableMain || r.ShadowEnableSub != p.ShadowEnableSub ||
        r.opacity != p.opacity)
        return false;
    for (int k = 0; k < 3; ++k)
        if (r.intensity[k] != p.intensity[k]) return false;
    for (int k = 1; k <= 2; ++k)
        if (r.angleH[k] != p.angleH[k] || r.angleV[k] != p.angleV[k]) return false;
    if (r.texture != p.texture) return false;
    if (r.TextureWight != 0 && r.opacity < 256 && textureRebuilt) return false;
    if (r.texture && (textureRebuilt || r.TexLocate != p.TexLocate || r.TextureBump != p.TextureBump ||
                      r.TextureThv != p.TextureThv || r.TextureContrast != p.TextureContrast))
        return false;
    if (r.environment && r.ForeGroundWight != p.ForeGroundWight) return false;
    if (r.Base != p.Base) return false;
    if (r.Base != 0 && (r.Length != p.Length || r.Height != p.Height || r.BevelPos != p.BevelPos ||
                        r.BevelPow != p.BevelPow || r.BevelRvs != p.BevelRvs))
        return false;
    return true;
}

int Renderer::ShadowStage(const RenderRequest& r, int start, int end) {
    stageCode = kStageShadow;
    const int64_t W = r.shadowWeight;
    // Negative intensities could make the weights' divisor I1 + I2 zero.
    const int64_t I1 = std::max(r.intensity[1], 0), I2 = std::max(r.intensity[2], 0);
    const int64_t E[3] = {0, r.ShadowEnableSub ? I1 : 0, r.ShadowEnableMain ? I2 : 0};
    if (W < 1 || E[1] + E[2] <= 0) {
        shadowRect = Rect{};
        return kSkipped;
    }

    if (!ShadowReusable(r)) {
        stageCode = kStageShadow + 1;
        // The margin stays within the reference diagonal, so the shadow image stays a sane size.
        const int64_t dif = std::clamp(r.ShadowDif, 0, 1000);
        int m = int(int64_t(r.diagonal) * dif / 1000);
        if (dif > 0 && m == 0) m = 1;
        shadowMargin = m;
        const int mw = r.mask->Width(), mh = r.mask->Height();
        const int sw = mw + 2 * m, sh = mh + 2 * m;
        if (!shadowImage.HasContent() || shadowImage.Width() != sw || shadowImage.Height() != sh) {
            // A new image reads as zeros already; its rows take memory only where shadows fall.
            shadowImage.Create(sw, sh, 8);
        } else {
            Rows(0, sh, false, [&](int first, int last) {
                for (int y = first; y < last; ++y)
                    std::memset(shadowImage.Rows(y, 0, 0), 0, size_t(sw));
            });
        }

        const int64_t A = r.intensity[0];
        const int a0 = std::max(std::clamp(r.opacity, 0, 256),
                                r.environment ? std::clamp(r.ForeGroundWight, 0, 256) : 0);
        // The texture grid counts when it covers the work rectangle, as the height grid does.
        const bool textureAlpha = r.texture && r.TextureWight != 0 && a0 < 256 && FitsWork(textureGrid, r);
        const double len = double(r.diagonal) * r.ShadowDist * 0.002;
        Rect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int k = 1; k <= 2; ++k) {
            int64_t wk = E[k] * 256 / (I1 + I2) * (256 - A) / 256 * W / 128;
            if (wk <= 0) continue;
            // From 2^24 on every covered pixel saturates at 255 anyway.
            wk = std::min<int64_t>(wk, 1 << 24);
            const double h = -double(r.angleH[k]) * kDegree, v = r.angleV[k] * kDegree;
            const int32_t dx = -Offset(std::cos(h) * std::tan(v) * len);
            const int32_t dy = Offset(std::sin(h) * std::tan(v) * len);
            const int64_t tx0 = std::max<int64_t>(int64_t(r.workX0) + m + dx, 0);
            const int64_t ty0 = std::max<int64_t>(int64_t(r.workY0) + m + dy, 0);
            const int64_t tx1 = std::min<int64_t>(int64_t(r.workX1) + m + dx, sw);
            const int64_t ty1 = std::min<int64_t>(int64_t(r.workY1) + m + dy, sh);
            if (tx1 <= tx0 || ty1 <= ty0) continue;
            bounds.x0 = std::min<int32_t>(bounds.x0, int32_t(tx0));
            bounds.y0 = std::min<int32_t>(bounds.y0, int32_t(ty0));
            bounds.x1 = std::max<int32_t>(bounds.x1, int32_t(tx1));
            bounds.y1 = std::max<int32_t>(bounds.y1, int32_t(ty1));
            // Each shadow row takes the maximum with one row of the silhouette.
            Rows(int(ty0), int(ty1), false, [&](int first, int last) {
                for (int y = first; y < last; ++y) {
                    const int sy = int(y - m - dy);
                    const uint8_t* mrow = r.mask->Rows(sy, 0, 0);
                    const uint8_t* trow =
                        textureAlpha ? textureGrid.Rows(sy - r.workY0 + kGridMargin, 0, 0) : nullptr;
                    uint8_t* srow = shadowImage.Rows(y, 0, 0);
                    for (int64_t x = tx0; x < tx1; ++x) {
                        const int sx = int(x - m - dx);
                        int64_t value;
                        if (textureAlpha) {
                            const int64_t a = std::max(a0, int(trow[(sx - r.workX0 + kGridMargin) * 4 + 3]));
                            value = mrow[sx] * a * wk / 65536;
                        } else {
                            value = mrow[sx] * wk * a0 / 65536;
                        }
                        srow[x] = std::max<uint8_t>(srow[x], uint8_t(std::min<int64_t>(255, value)));
                    }
                }
            });
        }
        stageCode = kStageShadow + 2;
        if (!bounds.Empty() && m > 0) {
            Blur(shadowImage, m, 2, &workers, &bounds);
            bounds = Rect{bounds.x0 - 2 * m, bounds.y0 - 2 * m, bounds.x1 + 2 * m, bounds.y1 + 2 * m};
        }
        stageCode = kStageShadow + 3;
        shadowRect = bounds.Empty() ? Rect{}
                                    : Rect{std::max(bounds.x0, m), std::max(bounds.y0, m),
                                           std::min(bounds.x1, sw - m), std::min(bounds.y1, sh - m)};
    }

    // A see-through object shows its shadow on the picture behind it.
    stageCode = kStageShadow + 4;
    if (!shadowRect.Empty() && r.opacity < 256 && sourceCopy.HasContent()) {
        const int m = shadowMargin;
        // From the first darkened row on, the copy is no longer the picture: a render that stops half-way
        // leaves it to be copied again.
        sourceCopyStale = true;
        monitor.Begin(start, end, shadowRect.Height());
        const bool done = Rows(shadowRect.y0, shadowRect.y1, true, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const uint8_t* srow = shadowImage.Rows(y, 0, 0);
                uint8_t* crow = sourceCopy.Rows(y - m, 0, 0);
                for (int x = shadowRect.x0; x < shadowRect.x1; ++x) {
                    const int s = srow[x];
                    if (s == 0) continue;
                    uint8_t* c = crow + (x - m) * 3;
                    for (int ch = 0; ch < 3; ++ch)
                        c[ch] = uint8_t(std::max(0, c[ch] - s));
                }
            }
        });
        if (!done) return kCancelled;
    }
    stageCode = kStageShadow + 5;
    return kDone;
}
