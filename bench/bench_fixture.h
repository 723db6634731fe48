// Synthetic benchmark input: an anti-aliased disk that covers about half of a square picture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/image.h"
#include "engine/render_request.h"

// Holds a square 24-bit picture, an 8-bit coverage mask of a centred disk whose area is half the
// square, and a RenderRequest that points at both. The Use methods each overwrite a group of
// request fields on top of the constructor's values. The request holds addresses of this object's
// own picture and mask, so it is valid only while the object lives.
struct HalfCoveredObject {
    IMAGE picture;
    IMAGE mask;
    RenderRequest request{};

    explicit HalfCoveredObject(int megapixels) {
        // The side is the square root of the pixel count, rounded: 1 MP gives 1000, 4 MP 2000, 16
        // MP 4000.
        const int size = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6)));
        picture.Create(size, size, 24);
        mask.Create(size, size, 8);
        // The radius makes the disk's area π·r² equal half of size²; for size 2000, c is 1000 and
        // radius is about 797.9.
        const double c = size * 0.5, radius = size * std::sqrt(0.5 / M_PI);
        for (int y = 0; y < size; ++y) {
            uint8_t* m = mask.Pixel(y, 0);
            uint8_t* p = picture.Pixel(y, 0);
            for (int x = 0; x < size; ++x) {
                const double inside = radius - std::hypot(x + 0.5 - c, y + 0.5 - c);
                // The signed distance to the circle is positive inside and negative outside.
                // Coverage ramps over one pixel across the edge: a centre exactly on the circle
                // gives 0.5, stored as 128. Half a pixel or more inside gives 255, and half a
                // pixel or more outside gives 0.
                m[x] = static_cast<uint8_t>(std::clamp(inside + 0.5, 0.0, 1.0) * 255.0 + 0.5);
                // The picture colours are plain gradients of x and y; the uint8_t conversions
                // wrap, so they repeat every 256 pixels.
                p[x * 3 + 0] = uint8_t(x);
                p[x * 3 + 1] = uint8_t(y);
                p[x * 3 + 2] = uint8_t(x + y);
            }
        }
        RenderRequest& r = request;
        r.image = &picture;
        r.mask = &mask;
        r.workX1 = r.updateX1 = size;
        r.workY1 = r.updateY1 = size;
        // For size 2000 this is 2828.43, truncated to 2828.
        r.diagonal = static_cast<int>(std::hypot(size, size));
        r.Length = 100;
        r.Height = 100;
        r.BevelPos = 20;
        r.BevelPow = 100;
        r.Smooth = 1;
        r.ColorR = 255;
        r.opacity = 256;
        r.Specular = 60;
        // Only lights 1 and 2 get angles here; light 0's angles keep the values RenderRequest{}
        // gives them.
        r.lightCount = 3;
        r.intensity[0] = Scale256(10);
        r.intensity[1] = Scale256(10);
        r.intensity[2] = Scale256(100);
        r.angleH[1] = 45;
        r.angleV[1] = 30;
        r.angleH[2] = 135;
        r.angleV[2] = 45;
    }
    // Texture, environment and both shadows on, as a full style would have them.
    void UseEverything(IMAGE& texture, IMAGE& environment) {
        MakePattern(texture, 256, 256);
        MakePattern(environment, 640, 480);
        RenderRequest& r = request;
        r.texture = &texture;
        r.environment = &environment;
        r.TextureScale = 50;
        r.TextureThv = 128;
        r.TextureBend = 50;
        r.TextureColor = Scale256(50);
        r.TextureBump = 20;
        r.TextureWight = 30;
        r.TextureHue = ScaleHue(10);
        r.ForeGroundScale = 50;
        r.ForeGroundThv = 128;
        r.ForeGroundWight = Scale256(30);
        r.ForeGroundContrast = 20;
        r.opacity = Scale256(80);
        r.Reflect = 10;
        r.shadowWeight = Scale256(50);
        r.ShadowDif = 1;
        r.ShadowDist = 10;
        r.ShadowEnableMain = r.ShadowEnableSub = 1;
    }
    // The host benchmark's like-for-like style: one light and its shadow, the picture's own colours, a
    // rounded bevel, no texture, environment or refraction.
    void UseLikeForLike() {
        RenderRequest& r = request;
        // A bevel of about 40 pixels: the disk's radius is the largest distance from its edge.
        const double radius = picture.Width() * std::sqrt(0.5 / M_PI);
        // Length times radius stays near 4000: radius 797.9 (4 MP) gives 5, 1595.8 (16 MP) gives
        // 3, and 398.9 (1 MP) gives 10. The max only matters for a radius above 8000, where the
        // quotient rounds to 0.
        r.Length = std::max(1, static_cast<int>(std::lround(4000 / radius)));
        r.Height = 60;
        r.BevelPos = 0;
        r.Through = 1;
        r.Specular = 30;
        r.intensity[0] = Scale256(30);
        r.intensity[1] = 0;
        r.intensity[2] = Scale256(100);
        r.angleV[2] = 45;
        r.shadowWeight = Scale256(60);
        r.ShadowDif = 3;
        r.ShadowDist = 5;
        r.ShadowEnableMain = 1;
    }
    // The shipped style Stone: a granite-like texture with colour and bump, both lights, both shadows.
    void UseStone(IMAGE& texture) {
        MakePattern(texture, 256, 256);
        RenderRequest& r = request;
        r.texture = &texture;
        r.Length = 60, r.Height = 50, r.BevelPos = 8, r.BevelPow = 60, r.Smooth = 3;
        r.ColorR = 152, r.ColorG = 142, r.ColorB = 128;
        r.Specular = 10;
        r.TextureScale = 45, r.TextureThv = 128, r.TextureBend = 30;
        r.TextureColor = Scale256(90), r.TextureBump = 45;
        r.intensity[0] = Scale256(20), r.intensity[1] = Scale256(20), r.intensity[2] = Scale256(100);
        r.angleH[1] = 45, r.angleV[1] = 30, r.angleH[2] = 135, r.angleV[2] = 50;
        r.shadowWeight = Scale256(60);
        r.ShadowDif = 2;
        r.ShadowDist = 10;
        r.ShadowEnableMain = r.ShadowEnableSub = 1;
    }
    // Fills a fresh 24-bit w × h image with a deterministic pattern that has no disk; the other
    // benchmarks use it as plain input.
    static void MakePattern(IMAGE& image, int w, int h) {
        image.Create(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.Pixel(y, x);
                p[0] = uint8_t((x * 7) ^ (y * 3));
                // sin·cos lies in [-1, 1], so this channel stays within 28..228 and never wraps.
                p[1] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
                p[2] = uint8_t(x + y);
            }
    }
    // Width is widened before the multiply, so the product is formed in 64 bits.
    int64_t Pixels() const { return int64_t(picture.Width()) * picture.Height(); }
};

// Peak resident memory since the last reset, in bytes (Linux).
inline int64_t ResidentBytes(const char* field) {
    // Reads the named field, such as "VmRSS:" or "VmHWM:", and converts its kB value to bytes. It
    // returns 0 when the file cannot be read or no line starts with the field.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    return 0;
}
inline void ResetPeakMemory() {
    // Writing 5 to clear_refs makes Linux reset the peak resident size (VmHWM) to the current one.
    // The temporary stream writes when it is destroyed at the end of the statement, and a failed
    // open or write goes unreported.
    std::ofstream("/proc/self/clear_refs") << "5";
}
