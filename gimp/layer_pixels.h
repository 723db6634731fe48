// A GIMP layer as the host hands it to the module, through the layer's GEGL buffers (the same in every
// GIMP version): its pixels at 8 bits, the image's selection over it, and the result written back at the
// layer's own precision.
#pragma once

#include <gegl.h>

#include <cstdint>
#include <vector>

#include "host/host_picture.h"

// A rectangle in the layer's own coordinates.
struct LayerArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The whole layer (`width` x `height`) at 8 bits: R'G'B', or R'G'B'A when the layer has transparency.
// No selection yet.
void ReadLayer(GeglBuffer* layer, int width, int height, bool alpha, HostPicture& picture);

// The image's selection over the layer, which lies at (`offsetX`, `offsetY`) in the image; parts of the
// layer outside the image are unselected.
void ReadSelection(GeglBuffer* selection, int offsetX, int offsetY, HostPicture& picture);

// The smallest rectangle holding every pixel where the result differs from `before` (the pixels as read);
// empty when the module changed nothing.
LayerArea ChangedArea(const HostPicture& picture, const std::vector<uint8_t>& before);

// Writes `area` of the layer into `shadow`, in the layer's `format`: each pixel the module changed takes
// the result, every other pixel keeps the layer's value at the layer's precision, so that reading the
// layer at 8 bits loses nothing of the pixels around the result.
void WriteChanges(GeglBuffer* layer, GeglBuffer* shadow, const Babl* format, const LayerArea& area,
                  const HostPicture& picture, const std::vector<uint8_t>& before);
