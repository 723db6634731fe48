// Shades a synthetic object (an anti-aliased rounded square with a round hole) through the
// engine's relief and shading stages and writes the result as a BMP file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/image.h"
#include "engine/renderer.h"

namespace {

// Coverage of a rounded square with a round hole off its centre, anti-aliased over one pixel.
uint8_t Coverage(double x, double y, double size) {
    // Coverage is a signed distance, positive inside the square and outside the hole, taken as the
    // minimum of the two. At the centre of a 512 image the hole term is about 57.93 - 61.44 =
    // -3.51, so the centre lies in the hole and gets 0.
    const double half = size * 0.36, corner = size * 0.12;
    const double qx = std::max(std::fabs(x - size * 0.5) - (half - corner), 0.0);
    const double qy = std::max(std::fabs(y - size * 0.5) - (half - corner), 0.0);
    const double square = corner - std::hypot(qx, qy);
    const double hole = std::hypot(x - size * 0.58, y - size * 0.42) - size * 0.12;
    const double inside = std::min(square, hole);
    // Adding 0.5 and clamping spreads one pixel of edge: distance -0.5 gives 0, 0 gives 128, and
    // +0.5 gives 255.
    return static_cast<uint8_t>(std::clamp(inside + 0.5, 0.0, 1.0) * 255.0 + 0.5);
}

bool WriteBmp(const std::string& path, IMAGE& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The pixel data starts after the 14-byte file header, a 40-byte info header and the palette.
    const uint32_t dataOffset = 14 + 40 + image.PaletteBytes();
    const uint32_t fileSize = dataOffset + static_cast<uint32_t>(image.ImageBytes());
    uint8_t header[14] = {'B', 'M'};
    std::memcpy(header + 2, &fileSize, 4);
    std::memcpy(header + 10, &dataOffset, 4);
    // The second write runs only if the header write succeeded.
    bool ok = std::fwrite(header, 1, 14, f) == 14 &&
              std::fwrite(image.Lock(), 1, image.TotalBytes(), f) == std::size_t(image.TotalBytes());
    // The file is closed even when a write failed, and any failure makes the result false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "demo.bmp";
    const int size = 512;
    IMAGE picture, mask;
    picture.Create(size, size, 24);
    mask.Create(size, size, 8);
    picture.Fill24(240, 240, 240);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *mask.Pixel(y, x) = Coverage(x + 0.5, y + 0.5, size);

    RenderRequest r{};
    r.image = &picture;
    r.mask = &mask;
    r.workX0 = r.workY0 = 0;
    r.workX1 = r.workY1 = size;
    r.updateX1 = r.updateY1 = size;
    // For 512 this truncates 724.08 to 724.
    r.diagonal = static_cast<int>(std::hypot(size, size));
    r.Length = 100;
    r.Height = 60;
    r.BevelPos = 20;
    r.BevelPow = 100;
    r.Smooth = 5;
    r.ColorR = 212;
    r.ColorG = 160;
    r.ColorB = 40;
    r.opacity = 256;
    r.Specular = 70;
    r.lightCount = 3;
    r.intensity[0] = Scale256(15);
    r.intensity[1] = Scale256(20);
    r.intensity[2] = Scale256(100);
    r.angleH[1] = 45;
    r.angleV[1] = 30;
    r.angleH[2] = 135;
    r.angleV[2] = 45;

    r.shadowWeight = Scale256(60);
    r.ShadowDif = 2;
    r.ShadowDist = 12;
    r.ShadowEnableMain = r.ShadowEnableSub = 1;
    r.Base = 3;

    try {
        Renderer renderer;
        // Any result other than kDone ends the program with exit code 1.
        if (renderer.Render(r, 0, 100) != kDone) return 1;
        // Lay the result over the background by the object's coverage (the shadow raised it outside).
        for (int y = 0; y < size; ++y) {
            uint8_t* p = picture.Pixel(y, 0);
            const uint8_t* m = mask.Pixel(y, 0);
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 3; ++c)
                    p[x * 3 + c] = static_cast<uint8_t>((p[x * 3 + c] * m[x] + 240 * (255 - m[x])) / 255);
        }
    } catch (int code) {
        // Render failures arrive as a thrown int code.
        std::fprintf(stderr, "render failed with code %d\n", code);
        return 1;
    }
    if (!WriteBmp(out, picture)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
