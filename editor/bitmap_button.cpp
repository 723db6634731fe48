/*
 * Draws the editor's small glyph buttons. The first paint builds three images from the glyph
 * resource, tinting it with the current system colours (text, active caption, and faded text), and
 * each paint blits the image chosen by CurrentLook. Focus drives the frame: hovering or moving the
 * mouse over the button takes the focus, gaining focus turns the frame on, and SetChecked turns it
 * off until focus changes again. SetGlyph throws away the built images so the next paint rebuilds
 * them.
 */
#include "editor/bitmap_button.h"

#include <QPainter>
#include <QPainterPath>

#include "editor/glyphs.h"
#include "editor/image_draw.h"
#include "editor/system_colours.h"

namespace editor {

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent) {
    // Needed so mouseMoveEvent arrives without a button held, letting a mere move take the focus.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // drawn whole, the background is never erased
    RegisterGlyphs();
}

void BitmapButton::SetGlyph(int resourceId) {
    glyphId_ = resourceId;
    // The next paint rebuilds all three images with the new glyph.
    built_ = false;
    update();
}

void BitmapButton::SetChecked(bool checked) {
    checked_ = checked;
    focusFrame_ = false;
    update();
}

QSize BitmapButton::sizeHint() const {
    return QSize(22, 22);
}

BitmapButton::Look BitmapButton::CurrentLook() const {
    // Disabled wins over pressed, pressed and latched share the highlight, and the focus frame
    // shows only while the focus is really held.
    if (!isEnabled()) return kLookDisabled;
    if (isDown()) return kLookHighlight;
    if (checked_) return kLookHighlight;
    return focusFrame_ && hasFocus() ? kLookFocus : kLookNormal;
}

void BitmapButton::BuildImages() {
    const QColor f = ButtonFace(this), t = WindowText(this), a = ActiveCaption(this);
    // Guards against a zero size before layout, which would give empty images.
    const int w = std::max(1, width()), h = std::max(1, height());
    for (IMAGE* image : {&normalImage_, &highlightImage_, &disabledImage_}) {
        image->Create(w, h, 24);
        image->Fill24(f.red(), f.green(), f.blue());
    }
    IMAGE glyph;
    if (glyphId_ && glyph.LoadBitmapResource(glyphId_)) {
        const int gw = glyph.Width(), gh = glyph.Height();
        const int ox = (w - gw) / 2, oy = (h - gh) / 2;
        const bool paletted = glyph.Depth() == 8;
        for (int gy = 0; gy < gh; ++gy) {
            const int y = oy + gy;  // from the top
            if (y < 0 || y >= h) continue;
            for (int gx = 0; gx < gw; ++gx) {
                const int x = ox + gx;
                if (x < 0 || x >= w) continue;
                // Rows are flipped on both sides: glyph and button images are addressed from the
                // bottom row, while gy and y count from the top.
                const uint8_t index = glyph.Pixel(gh - 1 - gy, gx)[0];
                // For an 8-bit glyph the first byte of the palette entry gives the grey level;
                // otherwise the pixel's first byte is used directly.
                const int g = paletted ? glyph.Palette()[index * 4] : index;
                // White glyph pixels leave the button face showing.
                if (g >= 255) continue;
                // Darker glyph pixels weigh more: grey 0 gives 256, full text colour; grey 128
                // gives 128, halfway from face to text.
                const int k = 256 - g;
                auto mix = [](int from, int to, int weight) { return from + (to - from) * weight / 256; };
                uint8_t* n = normalImage_.Pixel(h - 1 - y, x);
                n[0] = uint8_t(mix(f.blue(), t.blue(), k));
                n[1] = uint8_t(mix(f.green(), t.green(), k));
                n[2] = uint8_t(mix(f.red(), t.red(), k));
                uint8_t* hi = highlightImage_.Pixel(h - 1 - y, x);
                hi[0] = uint8_t(mix(f.blue(), a.blue(), k));
                hi[1] = uint8_t(mix(f.green(), a.green(), k));
                hi[2] = uint8_t(mix(f.red(), a.red(), k));
                uint8_t* d = disabledImage_.Pixel(h - 1 - y, x);
                // The faded look uses half the weight, so even a black glyph pixel comes out only
                // halfway to the text colour.
                d[0] = uint8_t(mix(f.blue(), t.blue(), k / 2));
                d[1] = uint8_t(mix(f.green(), t.green(), k / 2));
                d[2] = uint8_t(mix(f.red(), t.red(), k / 2));
            }
        }
    }
    built_ = true;
}

void BitmapButton::paintEvent(QPaintEvent*) {
    // Built on the first paint, when the widget's size is known; a resize alone does not rebuild.
    if (!built_) BuildImages();
    QPainter painter(this);
    const Look look = CurrentLook();
    IMAGE& image = look == kLookDisabled    ? disabledImage_
                   : look == kLookHighlight ? highlightImage_
                                            : normalImage_;
    Draw(painter, image, rect());
    if (look == kLookHighlight || look == kLookFocus) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(ActiveCaption(this));
        painter.setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one pixel so the 1-pixel pen stays inside the widget;
        // antialiasing is turned off to keep the frame sharp.
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 3, 3);
    }
}

void BitmapButton::mouseMoveEvent(QMouseEvent* e) {
    // Hovering hands the focus to the button, which turns on its focus frame.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QAbstractButton::mouseMoveEvent(e);
}

void BitmapButton::focusInEvent(QFocusEvent* e) {
    // Set before the base handler, so the repaint that gaining focus brings on already shows the
    // frame.
    focusFrame_ = true;
    QAbstractButton::focusInEvent(e);
}

void BitmapButton::enterEvent(QEnterEvent* e) {
    // Entering takes the focus at once; the move handler covers a button that lost focus while the
    // pointer was still over it.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QAbstractButton::enterEvent(e);
}

}  // namespace editor
