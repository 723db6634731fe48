// make_logo PICTURE ICON: draws the setup program's pictures: the tall picture at the left of the wizard's
// pages (a lit, shaded disc over a soft gradient, the look the filter gives) and the window icon.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// An RGBA picture of a shaded disc; `tall` adds a gradient band around it.
std::vector<unsigned char> Draw(int width, int height, bool background) {
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    const double cx = width / 2.0, cy = background ? height * 0.38 : height / 2.0;
    const double radius = (background ? width * 0.36 : width * 0.46);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
            const double t = double(y) / height;
            double r = background ? 40 + 60 * t : 0, g = background ? 70 + 80 * t : 0,
                   b = background ? 140 + 90 * t : 0, a = background ? 255 : 0;
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= 1.0) {
                // Light from the upper left: diffuse plus a highlight, on a warm gold.
                const double nz = std::sqrt(1.0 - d2);
                const double lx = -0.5, ly = -0.6, lz = 0.62;
                const double diffuse = std::fmax(0.0, dx * lx + dy * ly + nz * lz);
                const double spec =
                    std::pow(std::fmax(0.0, 2 * nz * (dx * lx + dy * ly + nz * lz) * nz - lz), 24);
                r = std::fmin(255.0, 60 + 190 * diffuse + 200 * spec);
                g = std::fmin(255.0, 40 + 150 * diffuse + 200 * spec);
                b = std::fmin(255.0, 10 + 50 * diffuse + 200 * spec);
                a = 255;
            }
            p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b,
            p[3] = (unsigned char)a;
        }
    }
    return rgba;
}

bool Write(const char* path, int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(width);
    image.height = unsigned(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_logo PICTURE.png ICON.png\n");
        return 2;
    }
    if (!Write(argv[1], 164, 314, Draw(164, 314, true)) || !Write(argv[2], 48, 48, Draw(48, 48, false))) {
        std::fprintf(stderr, "make_logo: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
