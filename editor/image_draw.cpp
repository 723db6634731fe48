#include "editor/image_draw.h"

#include <algorithm>
#include <cstring>

namespace editor {

QImage ToQImage(IMAGE& image, const Rect* source) {
    if (!image.HasContent() || (image.Depth() != 24 && image.Depth() != 8)) return QImage();
    Rect part{0, 0, image.Width(), image.Height()};
    if (source) {
        part.x0 = std::max(part.x0, source->x0);
        part.y0 = std::max(part.y0, source->y0);
        part.x1 = std::min(part.x1, source->x1);
        part.y1 = std::min(part.y1, source->y1);
    }
    if (part.Empty()) return QImage();
    const bool colour = image.Depth() == 24;
    QImage out(part.Width(), part.Height(), colour ? QImage::Format_BGR888 : QImage::Format_Grayscale8);
    const int bytes = part.Width() * (colour ? 3 : 1);
    // Source rows are bottom-up: the part's last stored row is the picture's top row.
    for (int row = 0; row < part.Height(); ++row)
        std::memcpy(out.scanLine(row), image.Pixel(part.y1 - 1 - row, part.x0), bytes);
    return out;
}

void Draw(QPainter& painter, IMAGE& image, const QRect& destination, const Rect* source) {
    if (destination.isEmpty()) return;
    const QImage picture = ToQImage(image, source);
    if (picture.isNull()) return;
    // Colour-on-colour stretching: every destination pixel takes one source pixel, no blending.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destination, picture);
    painter.restore();
}

}  // namespace editor
