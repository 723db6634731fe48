/*
 * Lays out the preview pane and carries rendered results from the editor's buffers to the screen.
 * SetSource takes the host pictures, works out the frame, the fitted rectangle and the centred
 * actual-size rectangle, and sizes the reduced buffers. Prepare fills those buffers and marks the
 * pane ready. Each render runs BeginDrawing to refill the present mode's target from the source,
 * then renders into TargetColour and TargetMask, then calls EndDrawing, which blends the target
 * over the source or a checkerboard and repaints. Mouse events pass through Track: a click in the
 * fitted picture switches to actual size around that point, and a drag in actual size moves the
 * window, clamped to the picture.
 */
#include "editor/preview_pane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "editor/dialog_messages.h"
#include "editor/image_draw.h"
#include "editor/system_colours.h"
#include "engine/utilities.h"
#include "filter/render_driver.h"

namespace editor {

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent) {
    // Moves without a button reach Track as phase 0, so the last position is always up to date.
    setMouseTracking(true);
    UpdateCursor();
}

void PreviewPane::TakeRectangles() {
    // A 2-pixel inset leaves room for the sunken edge paintEvent draws around the widget.
    frame_ = rect().adjusted(2, 2, -2, -2);
    const int W = source_ ? source_->Width() : 0, H = source_ ? source_->Height() : 0;
    Rect fit{frame_.left(), frame_.top(), frame_.left() + frame_.width(), frame_.top() + frame_.height()};
    // For example, a 1000 x 500 source in a 400 x 300 frame at (2, 2) gives the fitted rectangle
    // (2, 52, 400, 200).
    if (W > 0 && H > 0) FitAspect(fit, W, H);
    fitRect_ = QRect(fit.x0, fit.y0, std::max(1, fit.Width()), std::max(1, fit.Height()));
    // The source's size, capped at the frame's, centred in the frame: a 100 x 80 source gives
    // (152, 112, 100, 80). With no source the whole frame is used.
    const int aw = std::max(1, W > 0 ? std::min(frame_.width(), W) : frame_.width());
    const int ah = std::max(1, H > 0 ? std::min(frame_.height(), H) : frame_.height());
    actualRect_ =
        QRect(frame_.left() + (frame_.width() - aw) / 2, frame_.top() + (frame_.height() - ah) / 2, aw, ah);
}

// Shifts the window back inside the picture while keeping its size. Because actualRect_ is never
// larger than the source, fixing one edge cannot push the opposite edge out. For example, with W
// 1000 and width 400, x1 = 1050 becomes 600 .. 1000.
void PreviewPane::ClampWindow(Rect& w) const {
    const int W = source_ ? source_->Width() : 0, H = source_ ? source_->Height() : 0;
    const int width = actualRect_.width(), height = actualRect_.height();
    if (w.x0 < 0) {
        w.x0 = 0;
        w.x1 = width;
    }
    if (w.x1 > W) {
        w.x1 = W;
        w.x0 = W - width;
    }
    if (w.y0 < 0) {
        w.y0 = 0;
        w.y1 = height;
    }
    if (w.y1 > H) {
        w.y1 = H;
        w.y0 = H - height;
    }
}

void PreviewPane::SetSource(IMAGE* source, IMAGE* sourceMask, bool prepareNow, IMAGE* layerAlpha) {
    source_ = source;
    sourceMask_ = sourceMask;
    // A layer alpha with no content is dropped, so the transparent-layer composite then takes its
    // transparency from the object mask.
    layerAlpha_ = layerAlpha && layerAlpha->HasContent() ? layerAlpha : nullptr;
    TakeRectangles();
    // `source` must not be null; its size is read without a check.
    const int W = source_->Width(), H = source_->Height();
    const int width = actualRect_.width(), height = actualRect_.height();
    // Centred on the source: 1000 x 500 with a 400 x 300 window gives x0 300 and y0 100.
    window_ = Rect{W / 2 - width / 2, H / 2 - height / 2, W / 2 + width / 2, H / 2 + height / 2};
    ClampWindow(window_);
    // The fit buffers match the fitted rectangle: 24-bit colour, 8-bit masks.
    fitColor.Create(fitRect_.width(), fitRect_.height(), 24);
    fitMask.Create(fitRect_.width(), fitRect_.height(), 8);
    fitOriginal.Create(fitRect_.width(), fitRect_.height(), 24);
    fitOriginalMask.Create(fitRect_.width(), fitRect_.height(), 8);
    // The reduced layer alpha exists only while a layer alpha is in use.
    if (layerAlpha_)
        fitLayerAlpha.Create(fitRect_.width(), fitRect_.height(), 8);
    else
        fitLayerAlpha.Destroy();
    if (prepareNow) Prepare();
}

void PreviewPane::Prepare() {
    // Without both pictures the pane stays not ready, and every drawing call does nothing.
    if (!source_ || !sourceMask_) return;
    Reduce(fitOriginal, *source_);
    Reduce(fitOriginalMask, *sourceMask_);
    if (layerAlpha_) Reduce(fitLayerAlpha, *layerAlpha_);
    // The full-size buffers hold the source at its own size, so actual-size renders start from it.
    fullColor.CopyFrom(*source_);
    fullMask.CopyFrom(*sourceMask_);
    ready_ = true;
    update();
}

void PreviewPane::BeginDrawing() {
    if (!ready_) return;
    // Only the present mode's target is refilled; the other keeps its last content.
    if (actualSize_) {
        fullColor.CopyFrom(*source_);
        fullMask.CopyFrom(*sourceMask_);
    } else {
        fitColor.CopyFrom(fitOriginal);
        fitMask.CopyFrom(fitOriginalMask);
    }
}

void PreviewPane::Composite(bool checker) {
    IMAGE& colour = TargetColour();
    IMAGE& mask = TargetMask();
    IMAGE& background = actualSize_ ? *source_ : fitOriginal;
    const int width = colour.Width(), height = colour.Height();
    for (int y = 0; y < height; ++y) {
        uint8_t* c = colour.Pixel(y, 0);
        const uint8_t* a = mask.Pixel(y, 0);
        const uint8_t* b = checker ? nullptr : background.Pixel(y, 0);
        for (int x = 0; x < width; ++x, c += 3) {
            // The mask is coverage: 255 keeps the rendered colour, and 0 leaves the background.
            // For example, mask 51 gives cover 204, so c becomes 255 + (b - 255) x 204 / 255.
            const int cover = 255 - a[x];
            if (cover == 0) continue;
            // 8-pixel squares alternating 200 and 255: x 0..7, y 0..7 is 200, and x 8, y 0 is 255.
            const int square = ((x >> 3) & 1) != ((y >> 3) & 1) ? 255 : 200;
            for (int k = 0; k < 3; ++k) {
                const int bk = b ? b[x * 3 + k] : square;
                c[k] = uint8_t(c[k] + (bk - c[k]) * cover / 255);
            }
        }
    }
}

void PreviewPane::CompositeLayer() {
    IMAGE& colour = TargetColour();
    IMAGE& mask = TargetMask();
    IMAGE& source = actualSize_ ? *source_ : fitOriginal;
    // The layer's transparency: its own plane under a selection, else the object mask (which is it).
    IMAGE& sourceMask = layerAlpha_ ? (actualSize_ ? *layerAlpha_ : fitLayerAlpha)
                                    : (actualSize_ ? *sourceMask_ : fitOriginalMask);
    const int width = colour.Width(), height = colour.Height();
    for (int y = 0; y < height; ++y) {
        uint8_t* c = colour.Pixel(y, 0);
        const uint8_t* a = mask.Pixel(y, 0);
        const uint8_t* in = source.Pixel(y, 0);
        const uint8_t* t = sourceMask.Pixel(y, 0);
        for (int x = 0; x < width; ++x, c += 3) {
            // The host's planes are red, green, blue, transparency; the buffers hold blue, green, red.
            const uint8_t host[4] = {in[x * 3 + 2], in[x * 3 + 1], in[x * 3], t[x]};
            uint8_t out[4];
            // The last argument is true only when the layer's transparency is the object mask
            // itself.
            BlendResultPixel(host, out, 4, true, eraseOut_, c[2], c[1], c[0], a[x], layerAlpha_ == nullptr);
            const int square = ((x >> 3) & 1) != ((y >> 3) & 1) ? 255 : 200;
            // For example, an out transparency of 128 leaves cover 127, so white over a 200 square
            // becomes 255 + (200 - 255) x 127 / 255 = 228.
            const int cover = 255 - out[3];
            for (int k = 0; k < 3; ++k)
                c[k] = uint8_t(out[2 - k] + (square - out[2 - k]) * cover / 255);
        }
    }
}

void PreviewPane::EndDrawing() {
    if (!ready_) return;
    // A transparent layer always composites over the checkerboard, whatever checker_ says.
    if (transparentLayer_)
        CompositeLayer();
    else
        Composite(checker_);
    // repaint rather than update, so the result shows at once.
    repaint();
}

void PreviewPane::SetMode(bool actualSize) {
    actualSize_ = actualSize;
    UpdateCursor();
    // The other mode's target is out of date, so a new preview is asked for.
    PostDialogMessage(window(), kMessagePreviewRequest, 0, 0);
    update();
}

void PreviewPane::UpdateCursor() {
    setCursor(actualSize_ ? (panning_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor) : Qt::PointingHandCursor);
}

void PreviewPane::Track(int x, int y, int phase) {
    if (!ready_) return;
    // Ending a drag asks for a preview even when the release lies outside the fitted rectangle,
    // since that check comes later.
    if (panning_ && phase == 3) {
        panning_ = false;
        UpdateCursor();
        PostDialogMessage(window(), kMessagePreviewRequest, 0, 0);
        return;
    }
    // Presses and moves outside the fitted rectangle are ignored in both modes.
    if (!fitRect_.contains(x, y)) return;
    const int W = source_->Width(), H = source_->Height();
    if (!actualSize_) {
        if (phase != 1) return;
        const int column = (x - fitRect_.left()) * W / fitRect_.width();
        // Screen y grows downwards while rows count from the bottom, so the fit's top edge maps to
        // row H - 1.
        const int row = H - (y - fitRect_.top()) * H / fitRect_.height() - 1;
        const int halfWidth = actualRect_.width() / 2, halfHeight = actualRect_.height() / 2;
        window_ = Rect{column - halfWidth, row - halfHeight, column + halfWidth, row + halfHeight};
        ClampWindow(window_);
        actualSize_ = true;
        UpdateCursor();
        PostDialogMessage(window(), kMessagePreviewRequest, 0, 0);
        update();
        return;
    }
    if (phase == 1) {
        panning_ = true;
        UpdateCursor();
    } else if (phase == 2 && panning_) {
        Rect moved = window_;
        // Dragging left shows columns further right; dragging down shows higher bottom-up rows. A
        // move of (-30, +40) raises x0 by 30 and y0 by 40.
        const int dx = lastX_ - x, dy = y - lastY_;
        moved.x0 += dx;
        moved.x1 += dx;
        moved.y0 += dy;
        moved.y1 += dy;
        ClampWindow(moved);
        // Only a real change repaints; no preview is asked for until the release.
        if (moved.x0 != window_.x0 || moved.y0 != window_.y0 || moved.x1 != window_.x1 ||
            moved.y1 != window_.y1) {
            window_ = moved;
            update();
        }
    }
    // Press and phase-0 moves also record the position, so the first drag step is measured from
    // the press.
    lastX_ = x;
    lastY_ = y;
}

void PreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = ButtonShadow(this);
    if (!ready_) {
        painter.fillRect(frame_, shadow);
    } else {
        const QRect shown = actualSize_ ? actualRect_ : fitRect_;
        if (actualSize_)
            Draw(painter, fullColor, actualRect_, &window_);
        else
            Draw(painter, fitColor, fitRect_);
        // The part of the frame outside the picture is filled with the shadow colour.
        const QRegion rest = QRegion(frame_).subtracted(QRegion(shown));
        for (const QRect& r : rest)
            painter.fillRect(r, shadow);
    }
    DrawSunkenEdge(painter, this, rect());
}

void PreviewPane::resizeEvent(QResizeEvent*) {
    if (source_ && ready_) {
        // Re-laying out recentres the window and refills the fit buffers, so the rendered preview
        // is gone and a new one is asked for.
        SetSource(source_, sourceMask_, true);
        PostDialogMessage(window(), kMessagePreviewRequest, 0, 0);
    } else {
        TakeRectangles();
    }
}

void PreviewPane::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), 1);
}

void PreviewPane::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A move with the left button held is a drag step (phase 2); any other move is phase 0.
    Track(p.x(), p.y(), (e->buttons() & Qt::LeftButton) ? 2 : 0);
}

void PreviewPane::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), 3);
}

}  // namespace editor
