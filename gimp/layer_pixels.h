// A GIMP layer as the host hands it to the module: its pixels (8-bit RGB, or RGBA with the layer's
// transparency) and the image's selection over it; and the result back into the layer.
#pragma once

#include <libgimp/gimp.h>

#include "host/host_picture.h"

// A rectangle in the layer's own coordinates.
struct LayerArea {
    gint x = 0, y = 0, width = 0, height = 0;
};

// The part of the layer the result may change: the selection's bounds on the layer, or the whole layer
// when nothing is selected. False when the selection does not touch the layer.
bool ChangeableArea(gint32 drawable, LayerArea& area);

// The whole layer; the selection becomes the picture's selection, none when nothing is selected.
void ReadLayer(gint32 image, gint32 drawable, HostPicture& picture);

// Writes `area` of the picture into the layer as one undo step. Every pixel of the area is replaced, also
// where the selection is partial or absent (the module has weighed the selection itself); the selection
// is the same afterwards.
void WriteLayer(gint32 image, gint32 drawable, const HostPicture& picture, const LayerArea& area);
