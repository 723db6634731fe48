// A GIMP layer as the host hands it to the module: its pixels (8-bit RGB, or RGBA with the layer's
// transparency) and the image's selection over it; and the result back into the layer.
#pragma once

#include <libgimp/gimp.h>

#include <cstdint>
#include <vector>

#include "host/host_picture.h"

// A rectangle in the layer's own coordinates.
struct LayerArea {
    gint x = 0, y = 0, width = 0, height = 0;
};

// The part of the layer the result may change: the selection's bounds on the layer, or the whole layer
// when nothing is selected. False when the selection does not touch the layer.
bool ChangeableArea(gint32 drawable, LayerArea& area);

// The layer's area as it was, at the layer's own precision (8-bit, 16-bit, float, ...), and the 8-bit
// picture handed to the module: the write-back keeps every pixel the module did not change exactly as it
// was, so that reading the layer at 8 bits loses nothing of the pixels around the result.
struct LayerOriginal {
    const Babl* format = nullptr;  // the layer's own pixel format
    int bytesPerPixel = 0;
    LayerArea area;
    std::vector<uint8_t> pixels;  // the area in `format`, rows from the top
    std::vector<uint8_t> input;   // the picture's pixels as read
};

// The whole layer at 8 bits; the selection becomes the picture's selection, none when nothing is
// selected. `original` keeps `area` at the layer's precision.
void ReadLayer(gint32 image, gint32 drawable, const LayerArea& area, HostPicture& picture,
               LayerOriginal& original);

// Writes the result into the layer as one undo step: each pixel of the area that the module changed takes
// the result at the layer's precision, also where the selection is partial or absent (the module has
// weighed the selection itself, and a shadow may fall beside it); every other pixel keeps its value from
// `original`. The selection is the same afterwards.
void WriteLayer(gint32 image, gint32 drawable, const HostPicture& picture, const LayerOriginal& original);
