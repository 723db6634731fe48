// The system colours the controls paint with, taken from the widget's palette: button face, window text,
// button shadow and the active caption. Always the active group's colours: a control that is disabled
// when it first paints must not bake the disabled palette into its pictures.
#pragma once

#include <QColor>
#include <QWidget>

namespace editor {

inline QColor ButtonFace(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Button);
}
inline QColor WindowText(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}
inline QColor ButtonShadow(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Dark);
}
inline QColor ActiveCaption(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Highlight);
}

// A sunken edge around `rect`: darker lines top and left, lighter lines bottom and right, two pixels.
void DrawSunkenEdge(class QPainter& painter, const QWidget* w, const QRect& rect);

}  // namespace editor
