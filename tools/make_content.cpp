// Makes the pictures the product ships, the demo's example object and the gallery's objects, all from
// code, and writes them as PNG files through the image-file library:
//   make_content LIBRARY_FOLDER DATA_FOLDER EXAMPLE.png [OBJECT_FOLDER]
// writes DATA_FOLDER/Texture/*.png (seamless tiles: Granite, Marble, Wood and the issue-15 library),
// DATA_FOLDER/Foreground/*.png (environment pictures: Sky, Studio and the issue-15 library), EXAMPLE.png
// (an object with soft edges on a transparent background) and, with OBJECT_FOLDER, its Text.png, Logo.png
// and Badge.png (tools/objects.h, black on a transparent layer), the text in blue, red and white, and
// SmallText.png (two lines of small letters), Photo.png (an opaque landscape) with PhotoSelection.png (the
// text as a grey selection on it).
// data/CMakeLists.txt lists the files.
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
#include "tools/objects.h"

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

// ---- More textures, each a seamless tile ----

// Cellular noise on an n x n lattice of jittered points that repeats across the tile: the distances (in
// cells) to the nearest and the second nearest point, and a 0..1 value of the nearest point's cell.
struct Cells {
    double f1, f2, id;
};

Cells TileCells(double u, double v, int n, int seed) {
    const double x = u * n, y = v * n;
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    Cells c{9, 9, 0};
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i) {
            const int wi = ((i % n) + n) % n, wj = ((j % n) + n) % n;
            const double px = i + 0.1 + 0.8 * Hash(wi, wj, seed), py = j + 0.1 + 0.8 * Hash(wi, wj, seed + 1);
            const double d = std::hypot(x - px, y - py);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = Hash(wi, wj, seed + 2);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

// Ridged noise: bright thin ridges where the noise crosses its middle.
double Ridged(double u, double v, int period, int octaves, int seed) {
    double sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += (1 - std::fabs(TileNoise(u, v, period << o, seed + o) * 2 - 1)) * amplitude;
        total += amplitude;
        amplitude *= 0.5;
    }
    return sum / total;
}

Colour Grey(double value) {
    return {value, value, value};
}

// Metal brushed in one direction: fine streaks across the tile.
Colour Brushed(double u, double v) {
    const double fine = StreakNoise(u, v, 2, 256, 101) * 0.6 + StreakNoise(u, v, 4, 128, 103) * 0.4;
    const double broad = Fractal(u, v, 4, 3, 107);
    return Grey(150 + (fine - 0.5) * 90 + (broad - 0.5) * 40);
}

// Hammered metal: overlapping round dents, each lit from the upper left, as a hammer leaves them.
Colour Hammered(double u, double v) {
    const double e = 1.0 / 512;
    auto depth = [](double x, double y) {
        const Cells c = TileCells(x, y, 9, 111);
        return c.f1 * c.f1;  // a bowl around every point
    };
    const double gx = depth(u + e, v) - depth(u - e, v), gy = depth(u, v + e) - depth(u, v - e);
    const double light = std::clamp(0.5 - (gx + gy) * 4, 0.0, 1.0);
    return Grey(96 + 120 * light + (Fractal(u, v, 32, 2, 113) - 0.5) * 24);
}

// Leather: domed pebbles parted by soft creases, larger wrinkles and a fine mottle.
Colour Leather(double u, double v) {
    const Cells c = TileCells(u, v, 28, 121);
    const double crease = Smooth(std::clamp((c.f2 - c.f1) * 2.5, 0.0, 1.0));
    const double dome = 1 - std::clamp(c.f1 * c.f1, 0.0, 1.0);
    const double wrinkle = Ridged(u, v, 4, 3, 125);
    const double mottle = Fractal(u, v, 8, 4, 123);
    Colour base = Mix({92, 50, 26}, {146, 88, 48}, mottle * 0.7 + dome * 0.3);
    base = Mix({58, 30, 16}, base, 0.55 + 0.45 * crease);
    return Mix(base, {52, 26, 14}, std::clamp((wrinkle - 0.8) * 3, 0.0, 1.0));
}

// One thread of a weave: bright along its middle, dark at its sides, with fibre noise.
double Thread(double across, double fibre) {
    const double s = std::sin(across * M_PI);
    return std::pow(std::fabs(s), 0.6) * (0.8 + 0.2 * fibre);
}

// Canvas: plain weave, each thread passing over one and under the next.
Colour Canvas(double u, double v) {
    const int threads = 32;
    const double x = u * threads, y = v * threads;
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fibreX = StreakNoise(u, v, 8, 256, 131), fibreY = StreakNoise(u, v, 256, 8, 133);
    const bool warpOnTop = (ix + iy) % 2 == 0;
    const double warp = Thread(x - ix, fibreY) * (warpOnTop ? 1.0 : 0.55);
    const double weft = Thread(y - iy, fibreX) * (warpOnTop ? 0.55 : 1.0);
    const double value = std::max(warp, weft);
    return Mix({120, 104, 78}, {226, 212, 184}, value + (Fractal(u, v, 8, 3, 135) - 0.5) * 0.2);
}

// Denim: a three-by-one twill, blue warp over white weft, in diagonal ribs.
Colour Denim(double u, double v) {
    const int threads = 48;
    const double x = u * threads, y = v * threads;
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const bool warpOnTop = ((ix + iy) % 4 + 4) % 4 != 0;
    const double warp = Thread(x - ix, StreakNoise(u, v, 256, 16, 141));
    const double weft = Thread(y - iy, StreakNoise(u, v, 16, 256, 143));
    const double fade = Fractal(u, v, 4, 4, 145);
    const Colour blue = Mix({22, 38, 78}, {70, 98, 150}, fade * 0.9);
    const Colour white = {196, 200, 206};
    return warpOnTop ? Mix({10, 16, 34}, blue, warp) : Mix({60, 64, 72}, white, weft);
}

// Paper: a faint mottle with short light and dark fibres.
Colour Paper(double u, double v) {
    const double mottle = Fractal(u, v, 8, 5, 151);
    const double fibres = Ridged(u, v, 16, 3, 153);
    double value = 236 + (mottle - 0.5) * 22;
    if (fibres > 0.86) value += (fibres - 0.86) * 90;
    if (fibres < 0.42) value -= (0.42 - fibres) * 30;
    return {value, value - 2, value - 8};
}

// Sandstone: wavy strata of sand colours and a coarse grain.
Colour Sandstone(double u, double v) {
    const double warp = Fractal(u, v, 4, 4, 161);
    const double strata = std::sin((v * 6 + warp * 1.2) * 2 * M_PI) * 0.5 + 0.5;
    const double grain = TileNoise(u, v, 128, 163);
    Colour c = Mix({178, 136, 92}, {222, 190, 146}, strata);
    c = Mix(c, {150, 104, 66}, Fractal(u, v, 16, 3, 165) * 0.35);
    return Mix(c, grain > 0.5 ? Colour{240, 220, 190} : Colour{120, 88, 60}, std::fabs(grain - 0.5) * 0.5);
}

// Slate: dark blue-grey layers split by fine cleavage lines.
Colour Slate(double u, double v) {
    const double warp = Fractal(u, v, 4, 3, 171);
    const double layers =
        StreakNoise(u + warp * 0.05, v, 2, 16, 173) * 0.6 + StreakNoise(u, v, 4, 48, 179) * 0.4;
    const double cleave = StreakNoise(u, v + warp * 0.1, 3, 64, 175);
    Colour c = Mix({46, 52, 60}, {104, 112, 120}, layers);
    if (cleave > 0.7) c = Mix(c, {26, 30, 36}, (cleave - 0.7) * 2.5);
    return Mix(c, {130, 122, 110}, Fractal(u, v, 8, 4, 177) * 0.18);
}

// Cork: pressed granules of light and dark brown with dark pits.
Colour Cork(double u, double v) {
    const Cells c = TileCells(u, v, 48, 181);
    const double speckle = Fractal(u, v, 64, 2, 183);
    Colour base = Mix({160, 108, 62}, {214, 166, 110}, c.id * 0.7 + speckle * 0.3);
    base = Mix(base, {120, 76, 40}, Smooth(std::clamp(1 - (c.f2 - c.f1) * 5, 0.0, 1.0)) * 0.5);
    const double pits = TileNoise(u, v, 64, 187);
    if (pits > 0.78) base = Mix(base, {64, 38, 20}, (pits - 0.78) * 4);
    return base;
}

// Carbon fibre: a two-by-two twill of black tows, each shining across its fibres.
Colour CarbonFibre(double u, double v) {
    const int tows = 16;
    const double x = u * tows, y = v * tows;
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const bool horizontal = (((ix + iy) / 2) % 2 + 2) % 2 == 0;
    const double across = horizontal ? y - iy : x - ix;
    const double along = horizontal ? x - ix : y - iy;
    const double sheen = std::sin(across * M_PI);
    const double fibres = StreakNoise(horizontal ? u : v, horizontal ? v : u, 16, 256, 191);
    const double edge = Smooth(std::clamp(std::min(along, 1 - along) * 8, 0.0, 1.0));
    const double value = 18 + 70 * std::pow(sheen, 2.0) * edge * (0.85 + 0.3 * fibres);
    return {value, value, value * 1.08};
}

// Frost: ice crystals, white ridges over pale blue.
Colour Frost(double u, double v) {
    const double ridges = Ridged(u, v, 8, 5, 201);
    const double fine = Ridged(u, v, 32, 2, 203);
    const double value = std::pow(ridges, 3) * 0.8 + std::pow(fine, 4) * 0.4;
    return Mix({150, 184, 212}, {250, 253, 255}, value);
}

// Walnut: dark wood with tight, wavy grain running down the tile.
Colour Walnut(double u, double v) {
    const double warp = Fractal(u, v, 4, 4, 211);
    const double rings = std::sin((u * 14 + warp * 2.0 + Fractal(u, v, 16, 2, 213) * 0.3) * 2 * M_PI);
    const double pores = StreakNoise(u, v, 128, 6, 215);
    Colour c = Mix({52, 30, 18}, {118, 76, 46}, std::pow(rings * 0.5 + 0.5, 1.6));
    return Mix(c, {30, 16, 10}, pores * 0.45);
}

// Patina: verdigris gathered in blotches over darkened bronze.
Colour Patina(double u, double v) {
    const double blotch = Fractal(u, v, 4, 5, 261);
    const double fine = Fractal(u, v, 32, 3, 263);
    Colour c = Mix({96, 64, 34}, {150, 104, 56}, fine);
    const double green = std::clamp((blotch + fine * 0.3 - 0.55) * 3.2, 0.0, 1.0);
    return Mix(c, Mix({72, 146, 118}, {132, 196, 168}, fine), green);
}

// ---- More environment pictures; v runs from the top, the horizon across the middle ----

// A soft blob of light around (x, y) with the given width and height, 0..1.
double Glow(double u, double v, double x, double y, double w, double h) {
    const double dx = (u - x) / w, dy = (v - y) / h;
    return std::exp(-(dx * dx + dy * dy));
}

Colour Sunset(double u, double v) {
    const double horizon = 0.58;
    if (v < horizon) {
        const double t = v / horizon;
        Colour c = t < 0.6 ? Mix({46, 40, 96}, {196, 92, 110}, t / 0.6)
                           : Mix({196, 92, 110}, {252, 170, 80}, (t - 0.6) / 0.4);
        const double cloud = Fractal(u * 2, v * 5, 4, 5, 221);
        c = Mix(c, {120, 60, 96}, std::clamp((cloud - 0.55) * 3, 0.0, 1.0) * 0.7);
        return Mix(c, {255, 240, 200}, Glow(u, v, 0.62, horizon - 0.03, 0.05, 0.08));
    }
    // Sea: the sky's colours mirrored darker, with a path of sparkles under the sun.
    const double t = (v - horizon) / (1 - horizon);
    Colour c = Mix({150, 72, 70}, {34, 26, 52}, std::pow(t, 0.6));
    const double waves = TileNoise(u * 4, v * 24, 32, 223);
    const double path = Glow(u, v, 0.62, horizon, 0.06, 0.6);
    return Mix(c, {255, 210, 140}, std::clamp((waves - 0.45) * 2.5, 0.0, 1.0) * path);
}

Colour Ocean(double u, double v) {
    const double horizon = 0.5;
    if (v < horizon) {
        const double t = v / horizon;
        Colour c = Mix({40, 110, 200}, {190, 226, 250}, std::pow(t, 1.4));
        const double cloud = Fractal(u, v * 3, 4, 5, 231);
        return Mix(c, {255, 255, 255}, std::clamp((cloud - 0.5) * 2.4, 0.0, 1.0) * 0.6 * t);
    }
    const double t = (v - horizon) / (1 - horizon);
    Colour c = Mix({46, 120, 160}, {6, 40, 72}, std::pow(t, 0.5));
    const double waves = TileNoise(u * 3, v * 30, 32, 233);
    return Mix(c, {220, 240, 250}, std::clamp((waves - 0.7) * 3, 0.0, 1.0) * (1 - t));
}

Colour Forest(double u, double v) {
    // Sunlight through leaves above, dark trunks, moss and earth below.
    const double canopy = Fractal(u, v, 8, 5, 241);
    Colour c = Mix({18, 40, 16}, {96, 150, 56}, canopy);
    c = Mix(c, {236, 246, 200}, std::clamp((canopy - 0.62) * 4, 0.0, 1.0) * (1 - v));
    const double trunks = StreakNoise(u, v, 24, 2, 243);
    if (v > 0.3 && trunks > 0.7) c = Mix(c, {48, 34, 24}, (trunks - 0.7) * 3);
    if (v > 0.72) c = Mix(c, Mix({70, 60, 30}, {36, 30, 18}, Fractal(u, v, 16, 3, 245)), (v - 0.72) / 0.28);
    return c;
}

Colour Window(double u, double v) {
    // A warm room: plaster walls, a wooden floor, and one bright window with a cross of bars.
    const double horizon = 0.66;
    Colour c = v < horizon ? Mix({214, 200, 180}, {160, 142, 120}, v / horizon)
                           : Mix({122, 84, 54}, {70, 46, 30}, (v - horizon) / (1 - horizon));
    const double x0 = 0.36, x1 = 0.64, y0 = 0.12, y1 = 0.56;
    if (u > x0 && u < x1 && v > y0 && v < y1) {
        const bool bar = std::fabs(u - 0.5) < 0.008 || std::fabs(v - 0.34) < 0.01;
        c = bar ? Colour{90, 80, 70} : Mix({250, 252, 255}, {200, 226, 250}, (v - y0) / (y1 - y0));
    } else {
        c = Mix(c, {255, 250, 236}, Glow(u, v, 0.5, 0.34, 0.2, 0.3) * 0.5);
    }
    return c;
}

Colour NeonNight(double u, double v) {
    // Dark street at night with tubes of pink, cyan and violet light and their haze.
    Colour c = Mix({8, 8, 20}, {22, 16, 36}, v);
    struct Tube {
        double x, y, w, h;
        Colour colour;
    };
    const Tube tubes[] = {{0.16, 0.30, 0.10, 0.012, {255, 40, 170}},
                          {0.45, 0.22, 0.012, 0.14, {40, 230, 255}},
                          {0.72, 0.40, 0.14, 0.012, {170, 80, 255}},
                          {0.90, 0.18, 0.05, 0.010, {255, 200, 60}},
                          {0.30, 0.62, 0.16, 0.010, {40, 230, 255}}};
    for (const Tube& t : tubes) {
        const double dx = std::max(std::fabs(u - t.x) - t.w, 0.0),
                     dy = std::max(std::fabs(v - t.y) - t.h, 0.0);
        const double d = std::hypot(dx, dy * 2);
        c = Mix(c, t.colour, std::exp(-d * 40) * 0.8);
        if (d == 0) c = Mix(t.colour, {255, 255, 255}, 0.6);
    }
    return c;
}

Colour Overcast(double u, double v) {
    // A bright, even sky with soft clouds over a pale grey ground: gentle reflections.
    const double horizon = 0.55;
    if (v < horizon) {
        const double cloud = Fractal(u, v * 2, 4, 5, 251);
        return Mix({196, 202, 210}, {246, 247, 248}, cloud * 0.8 + v * 0.4);
    }
    const double t = (v - horizon) / (1 - horizon);
    return Mix({170, 170, 166}, {96, 96, 94}, t);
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

// The gallery's objects: on a transparent layer, black (the text also blue, red and white, as text layers
// come), the fill colour hidden under the transparent pixels too.
constexpr int kObjectWidth = 240, kObjectHeight = 136;

bool WriteObject(const std::string& library, const std::string& path, const objects::Shape& shape,
                 const uint8_t (&fill)[3] = {0, 0, 0}) {
    const objects::Layer layer = objects::Draw(shape, kObjectWidth, kObjectHeight, fill, fill);
    IMAGE picture, mask;
    picture.Create(layer.width, layer.height, 24);
    mask.Create(layer.width, layer.height, 8);
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const uint8_t* p = layer.At(x, y);
            uint8_t* bgr = picture.Pixel(layer.height - 1 - y, x);
            bgr[0] = p[2], bgr[1] = p[1], bgr[2] = p[0];
            *mask.Pixel(layer.height - 1 - y, x) = p[3];
        }
    if (SavePictureFile(library, path, picture, &mask, 0, 0) != 1) {
        std::fprintf(stderr, "make_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The gallery's photo: a landscape as a camera takes it (sky, clouds, hills, trees, a field, a little
// grain), opaque, and its selection, the bold text with a two-pixel feathered edge, as a grey picture.
Colour Photo(double u, double v) {
    const double hills = 0.50 + 0.06 * std::sin(u * 5.1 + 0.7) + 0.04 * (Fractal(u, 0.3, 4, 3, 271) - 0.5);
    const double w = std::min(v, hills);  // the sky reaches a little under the hills, blended below
    Colour sky = Mix({52, 104, 178}, {206, 222, 236}, std::pow(w / hills, 1.4));
    const double cloud = Fractal(u * 0.8, v * 1.6, 4, 5, 273);
    sky = Mix(sky, {248, 248, 246}, std::clamp((cloud - 0.5) * 2.6, 0.0, 1.0) * 0.85);
    sky = Mix(sky, {255, 244, 214}, Glow(u, v, 0.8, 0.18, 0.1, 0.16) * 0.8);
    const double t = std::max(v - hills, 0.0) / (1 - hills);
    Colour ground = Mix({86, 118, 70}, {122, 146, 58}, Smooth(std::clamp(t * 1.6, 0.0, 1.0)));
    ground = Mix(ground, {70, 56, 36}, std::clamp(t - 0.55, 0.0, 1.0) * 1.2);  // a path of earth in front
    ground = Mix(ground, {60, 80, 40}, Fractal(u, v * 2, 16, 3, 275) * 0.4);
    // The hills' outline soft over about a pixel, as a lens draws it.
    Colour c = Mix(sky, ground, (v - hills) * kObjectHeight + 0.5);
    // Trees on the hills: dark soft blobs along the horizon.
    for (const double x : {0.08, 0.16, 0.31, 0.57, 0.66, 0.93}) {
        const double h = 0.05 + 0.04 * Hash(int(x * 100), 1, 277);
        c = Mix(c, {30, 52, 30}, std::clamp(Glow(u, v, x, hills - h * 0.6, 0.035, h) * 1.6, 0.0, 1.0));
    }
    const double grain = (Hash(int(u * 4096), int(v * 4096), 279) - 0.5) * 10;
    return {c.r + grain, c.g + grain, c.b + grain};
}

double PhotoSelection(double x, double y) {
    static const objects::Shape text = objects::BoldTextObject(kObjectWidth, kObjectHeight);
    return std::clamp(text(x, y) / 2 + 0.5, 0.0, 1.0);
}

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make_content LIBRARY_FOLDER DATA_FOLDER EXAMPLE.png [OBJECT_FOLDER]\n");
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
    // The library.
    const std::pair<const char*, Shader> textures[] = {{"Brushed", Brushed},     {"Hammered", Hammered},
                                                       {"Leather", Leather},     {"Canvas", Canvas},
                                                       {"Denim", Denim},         {"Paper", Paper},
                                                       {"Sandstone", Sandstone}, {"Slate", Slate},
                                                       {"Cork", Cork},           {"CarbonFibre", CarbonFibre},
                                                       {"Frost", Frost},         {"Walnut", Walnut},
                                                       {"Patina", Patina}};
    for (const auto& [name, shader] : textures)
        ok = ok && WritePicture(library, out + "/Texture/" + name + ".png", 256, 256, shader);
    const std::pair<const char*, Shader> environments[] = {{"Sunset", Sunset},       {"Ocean", Ocean},
                                                           {"Forest", Forest},       {"Window", Window},
                                                           {"NeonNight", NeonNight}, {"Overcast", Overcast}};
    for (const auto& [name, shader] : environments)
        ok = ok && WritePicture(library, out + "/Foreground/" + name + ".png", 512, 256, shader);

    if (argc == 5) {
        const std::string objectFolder = argv[4];
        ok = ok && MakeFolder(objectFolder);
        ok = ok && WriteObject(library, objectFolder + "/Text.png",
                               objects::BoldTextObject(kObjectWidth, kObjectHeight));
        ok = ok && WriteObject(library, objectFolder + "/Logo.png",
                               objects::LogoObject(kObjectWidth, kObjectHeight));
        ok = ok && WriteObject(library, objectFolder + "/Badge.png",
                               objects::BadgeObject(kObjectWidth, kObjectHeight));
        struct ColouredText {
            const char* name;
            uint8_t fill[3];
        };
        const ColouredText colours[] = {
            {"BlueText", {40, 90, 220}}, {"RedText", {215, 30, 40}}, {"WhiteText", {255, 255, 255}}};
        for (const ColouredText& text : colours)
            ok = ok && WriteObject(library, objectFolder + "/" + text.name + ".png",
                                   objects::BoldTextObject(kObjectWidth, kObjectHeight), text.fill);
        // Small text, to see whether a style keeps letters of a few pixels legible.
        const objects::Shape small = [](double x, double y) {
            static const objects::Shape line1 = objects::Text("SMALL TEXT", 20, 58, 16, 0.2),
                                        line2 = objects::Text("STAYS LEGIBLE 123", 20, 96, 16, 0.2);
            return std::max(line1(x, y), line2(x, y));
        };
        ok = ok && WriteObject(library, objectFolder + "/SmallText.png", small);
        ok = ok && WritePicture(library, objectFolder + "/Photo.png", kObjectWidth, kObjectHeight, Photo);
        ok = ok && WritePicture(library, objectFolder + "/PhotoSelection.png", kObjectWidth, kObjectHeight,
                                [](double u, double v) {
                                    return Grey(255 * PhotoSelection(u * kObjectWidth, v * kObjectHeight));
                                });
    }
    return ok ? 0 : 1;
}
