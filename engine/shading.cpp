// Surface shading: normals from the height grid, two directional lights and ambient light, material,
// texture, see-through with refraction, environment, highlights and gamma; then the shadow composite.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/curves.h"
#include "engine/renderer.h"

namespace {

// trunc(v * w / 256), truncating towards zero. Colours are 64-bit so that style values beyond their
// usual ranges stay defined.
inline int64_t Mix(int64_t v, int64_t w) {
    // Division truncates, so negative differences round towards zero: Mix(-3, 128) is -1, not -2,
    // and w = 256 returns v unchanged.
    return v * w / 256;
}

// One directional light, as a unit vector towards it; it is off when its intensity is not
// positive, and then it adds neither diffuse light nor highlight.
struct Light {
    bool on = false;
    int64_t intensity = 0;
    double x = 0, y = 0, z = 0;
    double highlight = 0;  // Sk
};

// The tables and constants of one render.
struct ShadingSetup {
    double Z;
    double E;
    Light lights[2];
    uint8_t gamma[3][256];  // blue, green, red
    int64_t sol[257];
    int64_t ambient;
    int opacity;
    double refraction;
    bool texture;
    int textureColor;
    bool environment;
    int environmentWeight;

    // Depends on the request alone, so it is built once per Shade call and read by every row.
    explicit ShadingSetup(const RenderRequest& r, bool haveTexture, bool haveEnvironment) {
        Z = NormalZ(r.Height);
        const double specular = r.Specular / 100.0;
        // Specular 0 gives E = 1, and Specular 100 gives 2^8 = 256, a much narrower highlight.
        E = std::pow(1.0 + specular, 8.0);
        const double s2 = specular * specular;
        for (int k = 0; k < 2; ++k) {
            Light& L = lights[k];
            L.intensity = r.intensity[k + 1];
            L.on = L.intensity > 0;
            // The horizontal angle is negated, and the vertical one is measured from the z axis,
            // so angleV 0 gives the vector (0, 0, 1).
            const double hk = -double(r.angleH[k + 1]) * kDegree, vk = r.angleV[k + 1] * kDegree;
            L.x = std::cos(hk) * std::sin(vk);
            L.y = std::sin(hk) * std::sin(vk);
            L.z = std::cos(vk);
            // Intensity 256 with Specular 100 gives 2000; the 16th power makes a half-intensity
            // light's highlight 65536 times weaker.
            L.highlight = 2000.0 * s2 * std::pow(double(L.intensity) / 256.0, 16.0);
        }
        const int32_t gammaValue[3] = {r.GammaB, r.GammaG, r.GammaR};
        for (int c = 0; c < 3; ++c) {
            // Beyond 4000 the power 255^(1 + g) would leave the range of a double.
            const int32_t converted = std::min(gammaValue[c], 4000);
            const double g = converted / 32.0;
            // 32 gives exponent 2, -32 gives 1 / (1 + 1) = 0.5, and 0 gives 1.
            const double exponent = converted >= 0 ? 1.0 + g : 1.0 / (1.0 - g);
            GammaCurve(gamma[c], exponent, 0.0, 1.0);
        }
        uint8_t C[256];
        LogisticCurve(C, 0.01, 1.0, 1.0, 0.3);
        const int64_t S = r.Solarization;
        for (int i = 0; i < 256; ++i)
            sol[i] = i + (C[i] - i) * S / 256;
        sol[256] = 256 + (C[255] - 256) * S / 256;
        ambient = r.intensity[0];
        opacity = std::clamp(r.opacity, 0, 256);
        // Offset in pixels per unit of slope: Reflect 100 with D 1000 shifts the sample 100 pixels
        // where nx / nz is 1.
        refraction = r.Reflect * double(r.diagonal) * 0.001;
        texture = haveTexture;
        textureColor = std::clamp(r.TextureColor, 0, 256);
        environmentWeight = std::clamp(r.ForeGroundWight, 0, 256);
        environment = haveEnvironment && environmentWeight > 0;
    }
};

// A highlight kept inside the range where it converts to an integer; it saturates the colour anyway.
inline int64_t Highlight(double v) {
    // The cap comes before the cast because converting a double beyond the int64 range is
    // undefined.
    return static_cast<int64_t>(std::min(v, 1e9));
}

// A sample coordinate in 1/256 pixel, kept inside the range of a 32-bit integer.
inline int32_t SubPixel(double v) {
    return static_cast<int32_t>(std::clamp(v * 256.0, -1e9, 1e9));
}

}  // namespace

// Height 50 gives about 256 + 2304 * 0.111 = 512; lower heights give a larger vertical component,
// so slopes look flatter.
double NormalZ(int32_t height) {
    // A height above 100 would take a power of a negative number.
    return 256.0 + 2304.0 * std::pow((100.0 - std::min(height, 100)) / 100.0, 3.17);
}

// Each masked pixel inside both the work and the update rectangle gets a normal from central
// height differences. It is then lit and coloured through material, texture, see-through and
// environment, and finally given its highlight and gamma. Cancellation returns kCancelled.
int Renderer::Shade(const RenderRequest& r, int start, int end) {
    stageCode = kStageLighting;
    const ShadingSetup s(r, r.texture && textureGrid.HasContent(),
                         r.environment && environmentGrid.HasContent());
    const int y0 = std::max(r.workY0, r.updateY0), y1 = std::min(r.workY1, r.updateY1);
    const int x0 = std::max(r.workX0, r.updateX0), x1 = std::min(r.workX1, r.updateX1);
    monitor.Begin(start, end, r.workY1 - r.workY0);
    const int width = r.image->Width(), height = r.image->Height();
    // The picture behind a see-through material comes from the renderer's copy of the source.
    const bool seeThrough =
        sourceCopy.HasContent() && sourceCopy.Width() == width && sourceCopy.Height() == height;
    // The stride is counted in 32-bit cells, so hrow[gx ± rowInts] reads the grid rows below and
    // above; the margin keeps these reads and gx ± 1 inside the grid.
    const int rowInts = heightGrid.Stride() / 4;
    const int64_t colours[3] = {r.ColorB, r.ColorG, r.ColorR};

    // Rows are shaded independently, so they are shared out among the workers.
    auto shadeRow = [&](int y) {
        const int gy = y - r.workY0 + kGridMargin;
        const int32_t* hrow = heightGrid.RowsAs<int32_t>(gy, 1, 0);
        const uint8_t* mrow = r.mask->Rows(y, 0, 0);
        uint8_t* prow = r.image->Rows(y, 0, 0);
        const uint8_t* trow = s.texture ? textureGrid.Rows(gy, 0, 0) : nullptr;
        const uint8_t* erow = s.environment ? environmentGrid.Rows(gy, 0, 0) : nullptr;
        // The normal, the light and the highlight depend on the two height differences alone, and flat
        // stretches repeat them: the last pixel's are kept for the next one with the same differences.
        int64_t lastDx = INT64_MIN, lastDy = INT64_MIN;
        double nx = 0, ny = 0, nz = 0;
        int64_t shade = 0, spec = 0;
        for (int x = x0; x < x1; ++x) {
            if (mrow[x] == 0) continue;
            const int gx = x - r.workX0 + kGridMargin;
            // Left minus right: a surface rising to the right gives a negative dx and tilts the
            // normal to the left.
            const int64_t heightDx = int64_t(hrow[gx - 1]) - hrow[gx + 1];
            const int64_t heightDy = int64_t(hrow[gx + rowInts]) - hrow[gx - rowInts];
            // A difference of two 32-bit heights can never equal INT64_MIN, so the first masked
            // pixel of each row always computes its normal.
            if (heightDx != lastDx || heightDy != lastDy) {
                lastDx = heightDx;
                lastDy = heightDy;
                const double dx = double(hrow[gx - 1]) - double(hrow[gx + 1]);
                const double dy = double(hrow[gx + rowInts]) - double(hrow[gx - rowInts]);
                const double len = std::sqrt(dx * dx + dy * dy + s.Z * s.Z);
                // With both differences 0, the normal is (0, 0, 1).
                nx = dx / len, ny = dy / len, nz = s.Z / len;

                int64_t diffuse = 0;
                spec = 0;
                for (const Light& L : s.lights) {
                    if (!L.on) continue;
                    const double d = std::clamp(nx * L.x + ny * L.y + nz * L.z, 0.0, 1.0);
                    // d is truncated to 1/256 steps before the intensity scales it: d 0.5 with
                    // intensity 256 adds 128.
                    diffuse += static_cast<int64_t>(d * 256.0) * L.intensity / 256;
                    // This is the z component of the light reflected about the normal; on flat
                    // ground it equals L.z.
                    const double rz = std::clamp(2.0 * d * nz - L.z, 0.0, 1.0);
                    if (L.highlight != 0.0) spec += Highlight(std::pow(rz, s.E) * L.highlight);
                }
                // Both the table index and the sum with ambient are capped at 256, the level at
                // which Mix leaves a colour unchanged.
                shade = std::min<int64_t>(256, s.sol[std::min<int64_t>(256, diffuse)] + s.ambient);
            }

            uint8_t* px = prow + x * 3;
            int64_t c[3];
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = r.Through ? px[ch] : colours[ch];

            int a = s.opacity;
            if (s.texture) {
                const uint8_t* t = trow + gx * 4;
                // Texture alpha can only raise the opacity, never lower it.
                a = std::max(a, int(t[3]));
                if (s.textureColor != 0)
                    for (int ch = 0; ch < 3; ++ch)
                        c[ch] += Mix(t[ch] - c[ch], s.textureColor);
            }
            if (a < 256 && seeThrough) {
                int64_t b[3];
                if (s.refraction == 0.0) {
                    const uint8_t* q = sourceCopy.Rows(y, 0, x);
                    for (int ch = 0; ch < 3; ++ch)
                        b[ch] = q[ch];
                } else {
                    const int32_t sx = SubPixel(x - nx / nz * s.refraction);
                    const int32_t sy = SubPixel(y + ny / nz * s.refraction);
                    // Clamping to width - 2 keeps ix + 1 inside the row; fx and fy are the 1/256
                    // fractions that weight the four neighbours bilinearly.
                    const int ix = std::max(0, std::min(sx / 256, width - 2));
                    const int iy = std::max(0, std::min(sy / 256, height - 2));
                    const int ix1 = std::min(ix + 1, width - 1), iy1 = std::min(iy + 1, height - 1);
                    const int fx = sx & 255, fy = sy & 255;
                    const uint8_t* r0 = sourceCopy.RowsAs<uint8_t>(iy, 0, 0);
                    const uint8_t* r1 = sourceCopy.RowsAs<uint8_t>(iy1, 0, 0);
                    for (int ch = 0; ch < 3; ++ch) {
                        const int p00 = r0[ix * 3 + ch], p10 = r0[ix1 * 3 + ch];
                        const int p01 = r1[ix * 3 + ch], p11 = r1[ix1 * 3 + ch];
                        const int64_t top = p00 + Mix(p10 - p00, fx);
                        const int64_t bottom = p01 + Mix(p11 - p01, fx);
                        b[ch] = top + Mix(bottom - top, fy);
                    }
                }
                // The background shows through by 256 - a: a = 192 leaves a quarter of the
                // background.
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] += Mix(b[ch] - c[ch], 256 - a);
            }
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = Mix(c[ch], shade);
            if (s.environment) {
                const uint8_t* e = erow + gx * 3;
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] += Mix(e[ch] - c[ch], s.environmentWeight);
            }
            for (int ch = 0; ch < 3; ++ch)
                px[ch] = s.gamma[ch][std::clamp<int64_t>(c[ch] + spec, 0, 255)];
        }
    };
    const bool done = Rows(y0, y1, true, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            shadeRow(y);
    });
    return done ? kDone : kCancelled;
}

void Renderer::ShadowComposite(const RenderRequest& r) {
    if (r.shadowWeight <= 0 || shadowRect.Empty() || !shadowImage.HasContent()) return;
    stageCode = kStageShadowComposite;
    const int m = shadowMargin;
    // Picture row y is shadow row y + m because the shadow image carries margin m. The range is
    // clipped to the shadow rectangle, the update rectangle, the picture and the shadow image.
    const int y0 = std::max({shadowRect.y0 - m, r.updateY0, 0});
    const int y1 = std::min({shadowRect.y1 - m, r.updateY1, r.image->Height(), shadowImage.Height() - m});
    const int x0 = std::max({shadowRect.x0 - m, r.updateX0, 0});
    const int x1 = std::min({shadowRect.x1 - m, r.updateX1, r.image->Width(), shadowImage.Width() - m});
    Rows(y0, y1, false, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* srow = shadowImage.Rows(y + m, 0, 0);
            uint8_t* mrow = r.mask->Rows(y, 0, 0);
            uint8_t* prow = r.image->Rows(y, 0, 0);
            for (int x = x0; x < x1; ++x) {
                const int s = srow[x + m], alpha = mrow[x];
                // Skipped where there is no shadow, or where the object fully covers the pixel.
                if (s == 0 || alpha == 255) continue;
                // Q is 255 times the coverage alpha + s - alpha * s / 255, and s > 0 keeps it
                // positive. For example, alpha 128 with s 128 gives Q = 48896, so the mask becomes
                // 191 and the colour keeps about two thirds.
                const int Q = (255 - s) * alpha + 255 * s;
                for (int ch = 0; ch < 3; ++ch)
                    prow[x * 3 + ch] = static_cast<uint8_t>(prow[x * 3 + ch] * alpha * 255 / Q);
                mrow[x] = static_cast<uint8_t>(Q / 255);
            }
        }
    });
}
