// A picture as the host holds it while a module filters it: 8-bit samples, planes interleaved, rows
// from the top. Three planes are red, green and blue; a fourth is the layer's transparency.
#pragma once

#include <cstdint>
#include <vector>

struct HostPicture {
    int width = 0;
    int height = 0;
    int planes = 3;
    bool transparency = false;       // the last plane is transparency
    std::vector<uint8_t> pixels;     // width * height * planes
    std::vector<uint8_t> selection;  // width * height, or empty for no selection

    int64_t RowBytes() const { return int64_t(width) * planes; }
    uint8_t* Pixel(int x, int y) { return pixels.data() + int64_t(y) * RowBytes() + int64_t(x) * planes; }
    const uint8_t* Pixel(int x, int y) const {
        return pixels.data() + int64_t(y) * RowBytes() + int64_t(x) * planes;
    }
};
