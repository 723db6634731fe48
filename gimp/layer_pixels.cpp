#include "gimp/layer_pixels.h"

#include <cstring>

namespace {

const Babl* PixelFormat(const HostPicture& picture) {
    return babl_format(picture.transparency ? "R'G'B'A u8" : "R'G'B' u8");
}

}  // namespace

bool ChangeableArea(gint32 drawable, LayerArea& area) {
    return gimp_drawable_mask_intersect(drawable, &area.x, &area.y, &area.width, &area.height) &&
           area.width > 0 && area.height > 0;
}

void ReadLayer(gint32 image, gint32 drawable, const LayerArea& area, HostPicture& picture,
               LayerOriginal& original) {
    picture.width = gimp_drawable_width(drawable);
    picture.height = gimp_drawable_height(drawable);
    picture.transparency = gimp_drawable_has_alpha(drawable);
    picture.planes = picture.transparency ? 4 : 3;
    picture.pixels.assign(std::size_t(picture.RowBytes()) * picture.height, 0);
    const GeglRectangle whole{0, 0, picture.width, picture.height};
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    gegl_buffer_get(buffer, &whole, 1.0, PixelFormat(picture), picture.pixels.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    original.format = gimp_drawable_get_format(drawable);
    original.bytesPerPixel = babl_format_get_bytes_per_pixel(original.format);
    original.area = area;
    original.pixels.assign(std::size_t(area.width) * area.height * original.bytesPerPixel, 0);
    const GeglRectangle rect{area.x, area.y, area.width, area.height};
    gegl_buffer_get(buffer, &rect, 1.0, original.format, original.pixels.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    original.input = picture.pixels;

    picture.selection.clear();
    if (gimp_selection_is_empty(image)) return;
    // The selection lies in the image's coordinates; parts of the layer outside the image are unselected.
    gint offsetX = 0, offsetY = 0;
    gimp_drawable_offsets(drawable, &offsetX, &offsetY);
    picture.selection.assign(std::size_t(picture.width) * picture.height, 0);
    const GeglRectangle over{offsetX, offsetY, picture.width, picture.height};
    GeglBuffer* mask = gimp_drawable_get_buffer(gimp_image_get_selection(image));
    gegl_buffer_get(mask, &over, 1.0, babl_format("Y u8"), picture.selection.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    g_object_unref(mask);
}

void WriteLayer(gint32 image, gint32 drawable, const HostPicture& picture, const LayerOriginal& original) {
    const LayerArea& area = original.area;
    // The layer's own pixels, with the changed ones converted from the result run by run.
    std::vector<uint8_t> pixels = original.pixels;
    const Babl* fish = babl_fish(PixelFormat(picture), original.format);
    const int planes = picture.planes, bpp = original.bytesPerPixel;
    for (int y = 0; y < area.height; ++y) {
        const int64_t row = int64_t(area.y + y) * picture.width;
        auto changed = [&](int x) {
            const int64_t at = row + area.x + x;
            return std::memcmp(picture.pixels.data() + at * planes, original.input.data() + at * planes,
                               std::size_t(planes)) != 0;
        };
        for (int x = 0; x < area.width;) {
            if (!changed(x)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < area.width && changed(end))
                ++end;
            babl_process(fish, picture.Pixel(area.x + x, area.y + y),
                         pixels.data() + (std::size_t(y) * area.width + x) * bpp, end - x);
            x = end;
        }
    }
    const GeglRectangle rect{area.x, area.y, area.width, area.height};
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
    gegl_buffer_set(shadow, &rect, 0, original.format, pixels.data(), GEGL_AUTO_ROWSTRIDE);
    gegl_buffer_flush(shadow);
    g_object_unref(shadow);

    // GIMP merges the shadow through the selection; the selection is the area's rectangle while it
    // merges, so that the module's result lands whole, and comes back afterwards.
    gimp_image_undo_group_start(image);
    gint32 saved = -1;
    if (!gimp_selection_is_empty(image)) {
        saved = gimp_selection_save(image);
        gint offsetX = 0, offsetY = 0;
        gimp_drawable_offsets(drawable, &offsetX, &offsetY);
        gimp_context_push();
        gimp_context_set_antialias(FALSE);
        gimp_context_set_feather(FALSE);
        gimp_image_select_rectangle(image, GIMP_CHANNEL_OP_REPLACE, offsetX + area.x, offsetY + area.y,
                                    area.width, area.height);
        gimp_context_pop();
    }
    gimp_drawable_merge_shadow(drawable, TRUE);
    if (saved != -1) {
        gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, saved);
        gimp_image_remove_channel(image, saved);
    }
    gimp_drawable_update(drawable, area.x, area.y, area.width, area.height);
    gimp_image_undo_group_end(image);
}
