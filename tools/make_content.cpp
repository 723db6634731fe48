// Makes the pictures the product ships and the demo's example object, all from code, and writes them as
// PNG files through the image-file library:
//   make_content LIBRARY_FOLDER DATA_FOLDER EXAMPLE.png
// writes DATA_FOLDER/Texture/{Granite,Marble,Wood}.png (seamless tiles),
// DATA_FOLDER/Foreground/{Sky,Studio}.png (environment pictures) and EXAMPLE.png (an object with soft
// edges on a transparent background).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/image.h"
#include "engine/rastra_loader.h"

namespace {

struct Colour {
    double r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte(double value) {
    return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// A repeatable pseudo-random value in 0..1 for a lattice point.
double Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Value noise on a lattice of `period` cells across the tile, so it repeats seamlessly.
double TileNoise(double u, double v, int period, int seed) {
    const double x = u * period, y = v * period;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = Smooth(x - x0), fy = Smooth(y - y0);
    auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Value noise with its own number of cells across and down, for streaks.
double StreakNoise(double u, double v, int across, int down, int seed) {
    const double x = u * across, y = v * down;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = Smooth(x - x0), fy = Smooth(y - y0);
    auto at = [&](int i, int j) {
        return Hash(((i % across) + across) % across, ((j % down) + down) % down, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Several octaves of tile noise, 0..1.
double Fractal(double u, double v, int period, int octaves, int seed) {
    double sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += TileNoise(u, v, period << o, seed + o) * amplitude;
        total += amplitude;
        amplitude *= 0.5;
    }
    return sum / total;
}

using Shader = std::function<Colour(double u, double v)>;

// Writes a width x height picture whose pixel centres (u, v in 0..1, v from the top) get `shade`.
bool WritePicture(const std::string& library, const std::string& path, int width, int height,
                  const Shader& shade, const std::function<double(double, double)>& alpha = nullptr) {
    IMAGE picture, mask;
    picture.Create(width, height, 24);
    if (alpha) mask.Create(width, height, 8);
    for (int y = 0; y < height; ++y) {
        uint8_t* bgr = picture.Pixel(height - 1 - y, 0);
        uint8_t* a = alpha ? mask.Pixel(height - 1 - y, 0) : nullptr;
        for (int x = 0; x < width; ++x, bgr += 3) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            const Colour c = shade(u, v);
            bgr[0] = Byte(c.b);
            bgr[1] = Byte(c.g);
            bgr[2] = Byte(c.r);
            if (a) a[x] = uint8_t(std::clamp(alpha(u * width, v * height), 0.0, 1.0) * 255 + 0.5);
        }
    }
    if (SavePictureFile(library, path, picture, alpha ? &mask : nullptr, 0, 0) != 1) {
        std::fprintf(stderr, "make_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// ---- Textures (seamless) ----

Colour Granite(double u, double v) {
    const double base = Fractal(u, v, 8, 5, 11);
    const double grain = Fractal(u, v, 64, 2, 23);
    Colour c = Mix({92, 88, 84}, {196, 188, 176}, base * 1.3 - 0.15);
    if (grain > 0.72) c = Mix(c, {40, 36, 34}, (grain - 0.72) * 4);     // dark crystals
    if (grain < 0.22) c = Mix(c, {236, 230, 222}, (0.22 - grain) * 4);  // light crystals
    return c;
}

Colour Marble(double u, double v) {
    const double turbulence = Fractal(u, v, 4, 5, 37);
    const double vein = std::fabs(std::sin((u * 2 + v * 3 + turbulence * 3.2) * M_PI));
    const double soft = std::pow(vein, 0.35);
    Colour c = Mix({70, 78, 84}, {238, 236, 230}, soft);
    return Mix(c, {214, 200, 178}, Fractal(u, v, 4, 3, 41) * 0.5);
}

Colour Wood(double u, double v) {
    const double warp = Fractal(u, v, 4, 4, 53);
    const double rings = std::sin((v * 10 + warp * 1.4 + Fractal(u, v, 16, 2, 59) * 0.2) * 2 * M_PI);
    const double grain = StreakNoise(u, v, 6, 128, 61);
    Colour c = Mix({112, 62, 30}, {196, 132, 76}, rings * 0.5 + 0.5);
    return Mix(c, {84, 44, 20}, grain * 0.35);
}

// ---- Environment pictures ----

Colour Sky(double u, double v) {
    const double horizon = 0.56;
    if (v < horizon) {
        const double t = v / horizon;
        Colour c = Mix({38, 92, 180}, {196, 222, 244}, std::pow(t, 1.6));
        const double cloud = Fractal(u, v * 2, 4, 5, 71);
        return Mix(c, {252, 252, 250}, std::clamp((cloud - 0.52) * 3.2, 0.0, 1.0) * (0.3 + 0.7 * t));
    }
    const double t = (v - horizon) / (1 - horizon);
    Colour ground = Mix({150, 136, 110}, {62, 54, 44}, std::pow(t, 0.7));
    return Mix(ground, {104, 94, 78}, Fractal(u, v, 16, 3, 73) * 0.35);
}

Colour Studio(double u, double v) {
    // A grey room: soft light boxes on the walls above a dark floor, a bright rim along the horizon.
    const double horizon = 0.62;
    Colour c = v < horizon ? Mix({150, 152, 158}, {96, 98, 104}, v / horizon)
                           : Mix({44, 42, 40}, {20, 19, 18}, (v - horizon) / (1 - horizon));
    auto box = [&](double x0, double x1, double y0, double y1, double soft) {
        const double dx = std::max({x0 - u, u - x1, 0.0}), dy = std::max({y0 - v, v - y1, 0.0});
        return std::exp(-(dx * dx + dy * dy) / (soft * soft));
    };
    const double light = box(0.10, 0.28, 0.08, 0.50, 0.02) + box(0.58, 0.90, 0.16, 0.30, 0.025) +
                         box(0.0, 1.0, horizon - 0.012, horizon, 0.008) * 0.6;
    return Mix(c, {255, 253, 248}, light);
}

// ---- The example object ----

constexpr int kExampleWidth = 720, kExampleHeight = 440;

// Signed distance to a regular star polygon (positive inside), in pixels.
double StarDistance(double x, double y, double cx, double cy, double outer, double inner, int points) {
    double best = 1e9;
    bool inside = false;
    const int n = points * 2;
    auto vertex = [&](int i, double& vx, double& vy) {
        const double angle = -M_PI / 2 + i * M_PI / points;
        const double radius = (i % 2) ? inner : outer;
        vx = cx + radius * std::cos(angle);
        vy = cy + radius * std::sin(angle);
    };
    for (int i = 0; i < n; ++i) {
        double ax, ay, bx, by;
        vertex(i, ax, ay);
        vertex((i + 1) % n, bx, by);
        const double ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
        const double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
        if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
    }
    return inside ? best : -best;
}

double ObjectCoverage(double x, double y) {
    // A star with rounded points and a ring beside it; edges soft over about two pixels.
    const double star = StarDistance(x, y, 210, 230, 160, 74, 5) + 10;
    const double ringRadius = std::hypot(x - 530, y - 215);
    const double ring = 46 - std::fabs(ringRadius - 90);
    const double d = std::max(star, ring);
    return std::clamp(d / 2.2 + 0.5, 0.0, 1.0);
}

Colour ObjectColour(double u, double v) {
    // A checker of two colours, so that a see-through material shows what lies behind it; black where
    // the object is fully transparent, as most programs store it.
    if (ObjectCoverage(u * kExampleWidth, v * kExampleHeight) <= 0) return {0, 0, 0};
    const int cx = int(u * kExampleWidth / 24), cy = int(v * kExampleHeight / 24);
    return (cx + cy) % 2 ? Colour{236, 196, 84} : Colour{52, 96, 168};
}

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_content LIBRARY_FOLDER DATA_FOLDER EXAMPLE.png\n");
        return 2;
    }
    const std::string library = argv[1], out = argv[2], example = argv[3];
    bool ok = MakeFolder(out) && MakeFolder(out + "/Texture") && MakeFolder(out + "/Foreground");
    ok = ok && WritePicture(library, out + "/Texture/Granite.png", 256, 256, Granite);
    ok = ok && WritePicture(library, out + "/Texture/Marble.png", 256, 256, Marble);
    ok = ok && WritePicture(library, out + "/Texture/Wood.png", 256, 256, Wood);
    ok = ok && WritePicture(library, out + "/Foreground/Sky.png", 512, 256, Sky);
    ok = ok && WritePicture(library, out + "/Foreground/Studio.png", 512, 256, Studio);
    ok = ok && WritePicture(library, example, kExampleWidth, kExampleHeight, ObjectColour, ObjectCoverage);
    return ok ? 0 : 1;
}
