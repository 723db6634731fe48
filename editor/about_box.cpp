/*
 * Draws and runs the about box. The splash picture is painted once, in the constructor, into
 * splash_ at the window's device pixel ratio; paintEvent only copies it and draws each hot spot on
 * top, lit when its index equals highlighted_. Mouse moves and leaving the window keep
 * highlighted_ in step with the pointer, and repaint just the rectangles of the spots that change.
 * A left click calls opener_ with the target of the spot under the pointer, if there is one, and
 * then accepts the dialog. ShowAboutBox builds a box only when a GuiSession is usable.
 */
#include "editor/about_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>

#include "editor/gui_session.h"
#include "filter/product_version.h"
#include "filter/strings.h"

namespace editor {

namespace {

constexpr int kWidth = 480, kHeight = 300;

// Qt rejects a pixel size below 1, so tiny requests are raised to 1; e.g. 0.4 rounds to 0 and
// becomes 1.
QFont TitleFont(qreal pixels) {
    QFont f;
    f.setPixelSize(std::max(1, qRound(pixels)));
    f.setBold(true);
    return f;
}

}  // namespace

QImage AboutBox::Splash(const QSize& size, qreal scale) {
    // The image holds size × scale device pixels while the painter works in logical units: for
    // 480×300 at scale 2 it is 960×600, yet w and h stay 480 and 300.
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = size.width(), h = size.height();

    // A deep, softly lit background.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(28, 36, 58));
    sky.setColorAt(1, QColor(8, 10, 20));
    p.fillRect(QRectF(0, 0, w, h), sky);
    QRadialGradient glow(QPointF(w * 0.28, h * 0.42), h * 0.75);
    glow.setColorAt(0, QColor(90, 110, 170, 120));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, w, h), glow);

    // The emblem: a bevelled golden disc, lit from the upper left, with its cast shadow.
    const QPointF c(w * 0.22, h * 0.42);
    // The emblem scales with the height: at h = 300, r = 72 and the centre lies at (105.6, 126).
    const qreal r = h * 0.24;
    // The shadow disc is shifted 0.18r right and 0.22r down (about 13 and 16 px at r = 72) and is
    // 15% larger; it stays at full shadow to 75% of its radius and fades out to the edge.
    QRadialGradient shadow(c + QPointF(r * 0.18, r * 0.22), r * 1.15);
    shadow.setColorAt(0.75, QColor(0, 0, 0, 150));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(r * 0.18, r * 0.22), r * 1.15, r * 1.15);
    // The rim gradient runs diagonally across the emblem's bounding square, so the ring left
    // visible around the 0.8r face is light at the upper left and dark at the lower right.
    QLinearGradient rim(c - QPointF(r, r), c + QPointF(r, r));
    rim.setColorAt(0, QColor(255, 240, 190));
    rim.setColorAt(0.45, QColor(220, 160, 50));
    rim.setColorAt(1, QColor(90, 50, 10));
    p.setBrush(rim);
    p.drawEllipse(c, r, r);
    QRadialGradient face(c - QPointF(r * 0.3, r * 0.35), r * 1.1);
    face.setColorAt(0, QColor(255, 252, 232));
    face.setColorAt(0.25, QColor(245, 200, 90));
    face.setColorAt(0.8, QColor(170, 110, 25));
    face.setColorAt(1, QColor(120, 75, 15));
    p.setBrush(face);
    p.drawEllipse(c, r * 0.8, r * 0.8);
    QFont mark = TitleFont(r * 0.62);
    p.setFont(mark);
    p.setPen(QColor(110, 65, 10, 200));
    // A dark copy 1.5 px down and right, under the light one, gives the mark its embossed edge.
    p.drawText(QRectF(c.x() - r, c.y() - r + r * 0.04, 2 * r, 2 * r).translated(1.5, 1.5), Qt::AlignCenter,
               QStringLiteral("2.5D"));
    p.setPen(QColor(255, 245, 215));
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("2.5D"));

    // The product's name and what it does; the name's size is chosen so that it fits.
    const QRectF text(w * 0.44, h * 0.22, w * 0.53, h * 0.4);
    const QString title = QString::fromUtf8(FilterString(501));
    qreal titleSize = h * 0.095;
    // Shrinks the font 1 px at a time from 0.095h (28.5 px at h = 300) until the title fits the
    // text box's width, stopping at 8 px even if the title still overflows.
    while (titleSize > 8 && QFontMetricsF(TitleFont(titleSize)).horizontalAdvance(title) > text.width())
        titleSize -= 1;
    p.setFont(TitleFont(titleSize));
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(text.translated(2, 2), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(FilterString(501)));
    QLinearGradient gold(0, text.top(), 0, text.top() + h * 0.1);
    gold.setColorAt(0, QColor(255, 246, 210));
    gold.setColorAt(1, QColor(232, 176, 70));
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(FilterString(501)));
    QFont small;
    small.setPixelSize(std::max(1, qRound(h * 0.048)));
    p.setFont(small);
    p.setPen(QColor(200, 208, 228));
    // Starts 0.14h below the top of the text box (42 px at h = 300), under the title at its
    // largest size.
    p.drawText(text.adjusted(0, h * 0.14, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("2.5D Shading filter\nVersion %1\nA filter of the Sheenova-Series")
                   .arg(QString::fromUtf8(kProductVersion)));
    return image;
}

AboutBox::AboutBox(const QString& helpPage, const QString& styleFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(QString::fromUtf8(FilterString(501)));
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    setModal(true);
    splash_ = Splash(size(), devicePixelRatioF());
    // Both hot spots sit 52 px above the bottom edge: at 480×300 they span x 211–303 and 315–447,
    // y 248–276. Their order matters, with index 0 being the help page.
    const int y = kHeight - 52;
    hotSpots_.push_back({QRect(kWidth * 44 / 100, y, 92, 28), QStringLiteral("Help"), helpPage});
    hotSpots_.push_back(
        {QRect(kWidth * 44 / 100 + 104, y, 132, 28), QStringLiteral("Style folder"), styleFolder});
    // Targets are taken as local paths and opened through the desktop's handler for that file or
    // folder.
    opener_ = [](const QString& target) { QDesktopServices::openUrl(QUrl::fromLocalFile(target)); };
}

int AboutBox::HotSpotAt(const QPoint& point) const {
    for (std::size_t i = 0; i < hotSpots_.size(); ++i)
        if (hotSpots_[i].rect.contains(point)) return static_cast<int>(i);
    return -1;
}

void AboutBox::DrawHotSpot(QPainter& p, int i, bool lit) const {
    const HotSpot& spot = hotSpots_[i];
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(lit ? QColor(255, 220, 130) : QColor(150, 160, 190));
    p.setBrush(lit ? QColor(255, 200, 90, 50) : QColor(255, 255, 255, 12));
    p.drawRoundedRect(QRectF(spot.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont f;
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(lit ? QColor(255, 236, 190) : QColor(215, 222, 240));
    p.drawText(spot.rect, Qt::AlignCenter, spot.caption);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), splash_);
    for (int i = 0; i < static_cast<int>(hotSpots_.size()); ++i)
        DrawHotSpot(p, i, i == highlighted_);
}

void AboutBox::mouseMoveEvent(QMouseEvent* e) {
    const int spot = HotSpotAt(e->position().toPoint());
    // Moves within the same spot, or within no spot, repaint nothing.
    if (spot == highlighted_) return;
    // The spot left is drawn plain again, the spot entered lit.
    if (highlighted_ >= 0) update(hotSpots_[highlighted_].rect);
    highlighted_ = spot;
    if (spot >= 0) update(hotSpots_[spot].rect);
}

void AboutBox::leaveEvent(QEvent*) {
    if (highlighted_ >= 0) update(hotSpots_[highlighted_].rect);
    highlighted_ = -1;
}

// Every left click closes the box; the target opens first, and only when a spot is hit and an
// opener is set.
void AboutBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int spot = HotSpotAt(e->position().toPoint());
    if (spot >= 0 && opener_) opener_(hotSpots_[spot].target);
    accept();
}

bool ShowAboutBox(const QString& moduleFolder) {
    GuiSession session;
    // Returns false without building the box when no usable GUI session exists; otherwise exec
    // blocks until the box is closed.
    if (!session.Usable()) return false;
    const QDir folder(moduleFolder);
    AboutBox box(folder.filePath(QStringLiteral("Shader.html")), folder.filePath(QStringLiteral("Style")));
    box.exec();
    return true;
}

}  // namespace editor
