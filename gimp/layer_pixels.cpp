/*
 * Moves a layer between its GEGL buffers and a HostPicture at 8 bits per channel. ReadLayer fills
 * the picture with the whole layer and clears its selection, so it comes before ReadSelection,
 * which sizes the mask from the picture. After the module runs, ChangedArea and WriteChanges
 * compare the result byte for byte with `before`, a copy of the pixels as read and of the same
 * size, and only pixels that differ reach the shadow buffer.
 */
#include "gimp/layer_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

const Babl* PixelFormat(const HostPicture& picture) {
    return babl_format(picture.transparency ? "R'G'B'A u8" : "R'G'B' u8");
}

bool Changed(const HostPicture& picture, const std::vector<uint8_t>& before, int x, int y) {
    // A pixel's bytes start at its row times RowBytes plus its column times planes; with 4 planes
    // and 40-byte rows, (2, 1) starts at byte 48.
    const std::size_t at = std::size_t(y) * picture.RowBytes() + std::size_t(x) * picture.planes;
    return std::memcmp(picture.pixels.data() + at, before.data() + at, std::size_t(picture.planes)) != 0;
}

}  // namespace

void ReadLayer(GeglBuffer* layer, int width, int height, bool alpha, HostPicture& picture) {
    picture.width = width;
    picture.height = height;
    picture.transparency = alpha;
    picture.planes = alpha ? 4 : 3;
    picture.pixels.assign(std::size_t(picture.RowBytes()) * height, 0);
    picture.selection.clear();
    const GeglRectangle whole{0, 0, width, height};
    gegl_buffer_get(layer, &whole, 1.0, PixelFormat(picture), picture.pixels.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
}

void ReadSelection(GeglBuffer* selection, int offsetX, int offsetY, HostPicture& picture) {
    // One byte per pixel, read from the selection at the layer's offset so that row 0 of the mask
    // lines up with row 0 of the layer.
    picture.selection.assign(std::size_t(picture.width) * picture.height, 0);
    const GeglRectangle over{offsetX, offsetY, picture.width, picture.height};
    gegl_buffer_get(selection, &over, 1.0, babl_format("Y u8"), picture.selection.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
}

LayerArea ChangedArea(const HostPicture& picture, const std::vector<uint8_t>& before) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Changed(picture, before, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are visited in order, so the last changed row seen is the bottom.
                bottom = y;
            }
    // No pixel changed; the default LayerArea has zero size and so is Empty.
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void WriteChanges(GeglBuffer* layer, GeglBuffer* shadow, const Babl* format, const LayerArea& area,
                  const HostPicture& picture, const std::vector<uint8_t>& before) {
    const int bpp = babl_format_get_bytes_per_pixel(format);
    const GeglRectangle rect{area.x, area.y, area.width, area.height};
    std::vector<uint8_t> pixels(std::size_t(area.width) * area.height * bpp);
    // The area is read first at the layer's own format so that unchanged pixels go back exactly as
    // they were.
    gegl_buffer_get(layer, &rect, 1.0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    // The changed pixels are converted from the result run by run.
    const Babl* fish = babl_fish(PixelFormat(picture), format);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width;) {
            if (!Changed(picture, before, area.x + x, area.y + y)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < area.width && Changed(picture, before, area.x + end, area.y + y))
                ++end;
            // One call converts a whole run of adjacent changed pixels from 8 bits to the layer's
            // format.
            babl_process(fish, picture.Pixel(area.x + x, area.y + y),
                         pixels.data() + (std::size_t(y) * area.width + x) * bpp, end - x);
            x = end;
        }
    gegl_buffer_set(shadow, &rect, 0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE);
    gegl_buffer_flush(shadow);
}
