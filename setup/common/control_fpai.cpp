/*
 * Implements a clickable logo widget. SetLook stores the bitmaps, background and colour and marks
 * the cached pictures stale. Compose rebuilds the normal and hover pictures once on demand by
 * laying the bitmap, centred, over the fill colour or the tiled background. paintEvent draws
 * whichever picture matches the hover flag that the enter and leave events keep. Setup reads the
 * link address from a string table and enables the widget only when there is one, and a left press
 * hands that address to the replaceable open function.
 */
#include "setup/common/control_fpai.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>

#include "setup/common/logo_blend.h"

namespace setup {

// The default opener hands the address, as UTF-8 with an explicit length, to the desktop's URL
// handler.
ControlFpai::ControlFpai(QWidget* owner) : QWidget(owner) {
    open = [](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.data(), qsizetype(address.size()))));
    };
    setCursor(Qt::PointingHandCursor);
}

// An empty string-table entry leaves the widget disabled and without a tooltip, so Qt delivers it
// no mouse presses.
void ControlFpai::Setup(int controlId, const StringTable& strings) {
    address_ = strings.String(controlId);
    setEnabled(!address_.empty());
    if (!address_.empty()) setToolTip(QString::fromStdString(address_));
}

// Bitmaps are converted to ARGB32 here so Composed can read them as QRgb scanlines carrying alpha.
// The background becomes RGB32 because only its colour is copied. Opacity is clamped, so 300
// becomes 256. Clearing composed_ makes the next paint or picture request rebuild both pictures.
void ControlFpai::SetLook(const QImage& normal, const QImage& hover, const QImage* background, QColor colour,
                          int opacity) {
    normalBitmap_ = normal.convertToFormat(QImage::Format_ARGB32);
    hoverBitmap_ = hover.convertToFormat(QImage::Format_ARGB32);
    background_ = background ? background->convertToFormat(QImage::Format_RGB32) : QImage();
    colour_ = colour;
    opacity_ = std::clamp(opacity, 0, 256);
    composed_ = false;
    update();
}

// Both accessors compose first, so they return current pictures even before any paint has
// happened.
const QImage& ControlFpai::NormalPicture() {
    Compose();
    return normal_;
}

const QImage& ControlFpai::HoverPicture() {
    Compose();
    return hovered_;
}

// composed_ is set before the work, so repeated paints reuse the cached images until SetLook
// clears the flag. Without a hover bitmap, the hover picture reuses the normal bitmap.
void ControlFpai::Compose() {
    if (composed_) return;
    composed_ = true;
    normal_ = Composed(normalBitmap_, opacity_);
    // The hover picture shows its bitmap with its own transparency at full strength.
    hovered_ = Composed(hoverBitmap_.isNull() ? normalBitmap_ : hoverBitmap_, 256);
}

// Builds a widget-sized RGB32 picture in layers: the fill colour, then the background tile, then
// the bitmap centred and blended channel by channel.
QImage ControlFpai::Composed(const QImage& bitmap, int opacity) const {
    QImage out(size(), QImage::Format_RGB32);
    out.fill(colour_);
    // The part of the owner's background picture under the button, repeated when the picture is smaller.
    if (!background_.isNull()) {
        // The widget's offset in its parent picks the matching part of the background. For
        // example, a button at (40, 20) over a 32×32 background starts at background pixel (8,
        // 20).
        const QPoint origin = parentWidget() ? mapTo(parentWidget(), QPoint(0, 0)) : pos();
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.setPixel(x, y,
                             background_.pixel((origin.x() + x) % background_.width(),
                                               (origin.y() + y) % background_.height()));
    }
    if (bitmap.isNull()) return out;
    // Centring gives negative offsets when the bitmap is larger than the widget, and the row and
    // column checks below clip those pixels. For example, a 132-wide logo in a 100-wide widget
    // gets left = -16, so its first 16 columns are skipped.
    const int left = (out.width() - bitmap.width()) / 2;
    const int top = (out.height() - bitmap.height()) / 2;
    for (int y = 0; y < bitmap.height(); ++y) {
        if (top + y < 0 || top + y >= out.height()) continue;
        // Reading scanlines as QRgb relies on the 32-bit formats set in SetLook and above, where
        // each pixel is one QRgb.
        const auto* source = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(top + y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if (left + x < 0 || left + x >= out.width()) continue;
            const QRgb s = source[x];
            QRgb& t = target[left + x];
            // The source pixel's alpha and the picture's opacity both go to BlendLogoChannel for
            // each of the three channels. The result is written opaque because the target is
            // RGB32.
            const int a = qAlpha(s);
            t = qRgb(BlendLogoChannel(qRed(t), qRed(s), a, opacity),
                     BlendLogoChannel(qGreen(t), qGreen(s), a, opacity),
                     BlendLogoChannel(qBlue(t), qBlue(s), a, opacity));
        }
    }
    return out;
}

void ControlFpai::paintEvent(QPaintEvent*) {
    Compose();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), hover_ ? hovered_ : normal_);
}

// The guards skip the repaint when the hover state would not change.
void ControlFpai::enterEvent(QEnterEvent*) {
    if (hover_) return;
    hover_ = true;
    update();
}

void ControlFpai::leaveEvent(QEvent*) {
    if (!hover_) return;
    hover_ = false;
    update();
}

// pressed_ keeps a held press from opening the address again until the release resets the flag.
void ControlFpai::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ || hoverBitmap_.isNull()) return;
    pressed_ = true;
    if (!address_.empty()) open(address_);
}

void ControlFpai::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
}

namespace {

// The logo: a lit bead of the filter's own kind beside the product's name. The hover look is brighter.
QImage DrawLogo(bool hover) {
    // A fixed 132×32 transparent canvas: the bead sits at its left edge and the text box spans x
    // 30 to 132.
    QImage image(132, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bead(QPointF(11, 10), 14);
    bead.setColorAt(0, hover ? QColor(255, 236, 170) : QColor(250, 214, 120));
    bead.setColorAt(0.6, hover ? QColor(240, 170, 40) : QColor(214, 140, 30));
    bead.setColorAt(1, QColor(120, 70, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(bead);
    p.drawEllipse(QRectF(3, 5, 22, 22));
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(hover ? QColor(30, 90, 200) : QColor(60, 60, 70));
    p.drawText(QRect(30, 0, 102, 32), Qt::AlignVCenter | Qt::AlignLeft, "Sheenova");
    return image;
}

}  // namespace

// Any other id gives a null image. Composed then leaves the plain background for it, and the hover
// picture falls back to the normal bitmap.
QImage LogoBitmap(int id) {
    switch (id) {
        case 132:
        case 136:
            return DrawLogo(false);
        case 133:
        case 137:
            return DrawLogo(true);
        default:
            return QImage();
    }
}

}  // namespace setup
