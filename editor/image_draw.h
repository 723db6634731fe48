// Putting an IMAGE on the screen: bottom-up rows of blue, green, red (or grey) become a QImage and are
// stretched into a rectangle of the painter.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "engine/image.h"
#include "engine/rect.h"

namespace editor {

// The part `source` of the image (the whole image when nullptr; clipped to it) as a top-down QImage:
// RGB888 for 24-bit images, grey for 8-bit ones, a null QImage when nothing is left or the depth is
// neither.
QImage ToQImage(IMAGE& image, const Rect* source = nullptr);

// Stretches the part `source` of the image into `destination`. An image without content draws nothing.
void Draw(QPainter& painter, IMAGE& image, const QRect& destination, const Rect* source = nullptr);

}  // namespace editor
