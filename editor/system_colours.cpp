/*
 * Draws a two-pixel sunken edge from the widget's palette.
 */
#include "editor/system_colours.h"

#include <QPainter>

namespace editor {

void DrawSunkenEdge(QPainter& painter, const QWidget* w, const QRect& rect) {
    const QPalette& p = w->palette();
    const QColor outer[2] = {p.color(QPalette::Mid), p.color(QPalette::Light)};
    const QColor inner[2] = {p.color(QPalette::Dark), p.color(QPalette::Midlight)};
    const QColor* rings[2] = {outer, inner};
    // Shrinking the rect by one makes right() and bottom() the last pixels inside it; each ring
    // then moves one pixel in, the outer ring using Mid and Light, the inner one Dark and
    // Midlight.
    QRect r = rect.adjusted(0, 0, -1, -1);
    for (const QColor* ring : rings) {
        painter.setPen(ring[0]);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(ring[1]);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

}  // namespace editor
