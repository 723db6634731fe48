// The blend of the logo link button: a bitmap with transparency laid over its background.
#pragma once

#include <cstdint>

namespace setup {

// One colour channel: o = alpha × opacity / 256; a pixel with o = 0 keeps the background, any other is
// background + (o + 1) × (bitmap − background) / 256 (the division truncates toward zero).
inline std::uint8_t BlendLogoChannel(int background, int bitmap, int alpha, int opacity) {
    const int o = alpha * opacity / 256;
    if (o == 0) return std::uint8_t(background);
    return std::uint8_t(background + (o + 1) * (bitmap - background) / 256);
}

}  // namespace setup
