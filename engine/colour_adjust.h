// Hue, chroma and brightness changes of texture and environment colours, through the hue/chroma/luma model.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/utilities.h"

struct ColourAdjust {
    bool on = false;
    int hue = 0;     // on the 252-step circle
    int chroma = 0;  // 0..256 scale
    int light = 0;   // 0..256 scale
    const uint8_t* contrast = nullptr;

    // Colour in blue, green, red order, adjusted in place.
    void Apply(int bgr[3]) const {
        ColorHCY hcy = ToHCY(ColorRGB{bgr[2], bgr[1], bgr[0]});
        hcy.hue = ((hcy.hue + hue) % 252 + 252) % 252;
        hcy.chroma = std::clamp(hcy.chroma + chroma, 0, 255);
        hcy.luma = std::clamp(contrast[std::clamp(hcy.luma, 0, 255)] + light, 0, 255);
        ColorRGB rgb;
        FromHCY(hcy.hue, hcy.chroma, hcy.luma, rgb);
        bgr[0] = rgb.blue;
        bgr[1] = rgb.green;
        bgr[2] = rgb.red;
    }
};

// Luma of a colour given as blue, green, red.
inline int Luma(int blue, int green, int red) {
    return (151 * green + 77 * red + 28 * blue) / 256;
}
