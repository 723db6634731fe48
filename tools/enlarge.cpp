// Cuts a piece out of a picture and enlarges it by whole pixels (nearest neighbour), over a grey ground
// where the picture is transparent, so that single edge pixels can be judged by eye:
//   enlarge [--scale=N] [--ground=GREY] LIBRARY_FOLDER IN.png OUT.png X,Y,W,H...
// Several pieces are laid side by side, a ground-coloured gap of N pixels between them; the scale is 8
// and the ground 232 unless told. Pieces reaching past the picture are cut to it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/rastra_loader.h"

namespace {

struct Piece {
    int x, y, w, h;
};

}  // namespace

int main(int argc, char** argv) {
    int scale = 8, ground = 232, arg = 1;
    for (; arg < argc && std::string(argv[arg]).starts_with("--"); ++arg) {
        const std::string option = argv[arg];
        if (option.starts_with("--scale=")) scale = std::clamp(std::atoi(option.c_str() + 8), 1, 64);
        if (option.starts_with("--ground=")) ground = std::clamp(std::atoi(option.c_str() + 9), 0, 255);
    }
    if (argc - arg < 4) {
        std::fprintf(stderr,
                     "usage: enlarge [--scale=N] [--ground=GREY] LIBRARY_FOLDER IN.png OUT.png X,Y,W,H...\n");
        return 2;
    }
    const std::string library = argv[arg], in = argv[arg + 1], out = argv[arg + 2];
    IMAGE colour, mask;
    const int loaded = LoadPictureFile(library, in, colour, &mask, 0, true);
    if (loaded == 0) {
        std::fprintf(stderr, "enlarge: cannot read %s\n", in.c_str());
        return 1;
    }
    std::vector<Piece> pieces;
    for (int i = arg + 3; i < argc; ++i) {
        Piece p{};
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &p.x, &p.y, &p.w, &p.h) != 4) {
            std::fprintf(stderr, "enlarge: %s is not X,Y,W,H\n", argv[i]);
            return 2;
        }
        p.x = std::clamp(p.x, 0, colour.Width() - 1);
        p.y = std::clamp(p.y, 0, colour.Height() - 1);
        p.w = std::clamp(p.w, 1, colour.Width() - p.x);
        p.h = std::clamp(p.h, 1, colour.Height() - p.y);
        pieces.push_back(p);
    }
    int width = 0, height = 0;
    for (const Piece& p : pieces) {
        width += p.w * scale + (width ? scale : 0);
        height = std::max(height, p.h * scale);
    }
    IMAGE sheet;
    sheet.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* s = sheet.Pixel(y, x);
            s[0] = s[1] = s[2] = uint8_t(ground);
        }
    int left = 0;
    for (const Piece& p : pieces) {
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                // Rows are bottom-up in both pictures.
                const int row = colour.Height() - 1 - (p.y + y);
                const uint8_t* c = colour.Pixel(row, p.x + x);
                const int a = loaded == 2 ? *mask.Pixel(row, p.x + x) : 255;
                uint8_t bgr[3];
                for (int k = 0; k < 3; ++k)
                    bgr[k] = uint8_t((c[k] * a + ground * (255 - a) + 127) / 255);
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        uint8_t* s = sheet.Pixel(height - 1 - (y * scale + dy), left + x * scale + dx);
                        s[0] = bgr[0], s[1] = bgr[1], s[2] = bgr[2];
                    }
            }
        left += p.w * scale + scale;
    }
    if (SavePictureFile(library, out, sheet, nullptr, 0, 0) != 1) {
        std::fprintf(stderr, "enlarge: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
