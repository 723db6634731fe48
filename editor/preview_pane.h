// The editor's preview: the rendered result either reduced to fit the pane (whole image) or at full
// resolution through a window that the mouse drags (actual size). The pane owns the buffers the editor
// renders into and composites each result with its coverage over the source picture (or, for a layer
// whose hidden colours must not show, over a checkerboard).
#pragma once

#include <QRect>
#include <QWidget>

#include "engine/image.h"
#include "engine/rect.h"

namespace editor {

class PreviewPane : public QWidget {
  public:
    explicit PreviewPane(QWidget* parent = nullptr);

    // Takes the host picture and its object mask (not owned; they must outlive the pane's use of them),
    // lays out the rectangles, centres the window and sizes the fit buffers; prepares at once when asked.
    // `layerAlpha` is the layer's own transparency where it is not the object mask (a selection on a
    // layer with transparency); the transparent-layer composite then takes the layer's transparency from it.
    void SetSource(IMAGE* source, IMAGE* sourceMask, bool prepareNow, IMAGE* layerAlpha = nullptr);
    // Reduces the source into the fit buffers, copies it into the full-size buffers, and becomes ready.
    void Prepare();
    // Refills the render target of the present mode with the unrendered source.
    void BeginDrawing();
    // Blends the render target with its mask over the background (a checkerboard when `checker`).
    void Composite(bool checker);
    // Composites over the background chosen by SetCheckerBackground and repaints.
    void EndDrawing();
    // Switches between whole image (false) and actual size (true) and asks the dialog for a preview.
    void SetMode(bool actualSize);
    // A mouse gesture: phase 1 press, 2 move while captured, 0 move without capture, 3 release.
    void Track(int x, int y, int phase);

    // Composite over a checkerboard instead of the source (a layer whose transparent pixels hide colours).
    void SetCheckerBackground(bool checker) { checker_ = checker; }
    // The layer has its own transparency (as the object, or under a selection): the preview shows what
    // the write-back will make of each pixel (colour and transparency, with or without clearing outside)
    // over a checkerboard, since the colours under transparent pixels are no picture.
    void SetTransparentLayer(bool on, bool eraseOut) {
        transparentLayer_ = on;
        eraseOut_ = eraseOut;
    }
    // The write-back's result over the checkerboard (the Composite of a transparent layer).
    void CompositeLayer();

    bool Ready() const { return ready_; }
    bool ActualSize() const { return actualSize_; }
    bool Panning() const { return panning_; }
    const QRect& FrameRect() const { return frame_; }
    const QRect& FitRect() const { return fitRect_; }
    const QRect& ActualRect() const { return actualRect_; }
    // The visible part of the source in actual size: columns x0 .. x1, bottom-up rows y0 .. y1.
    const Rect& Window() const { return window_; }

    // The render targets: the fit buffers in whole-image mode, the full-size ones in actual size.
    IMAGE& TargetColour() { return actualSize_ ? fullColor : fitColor; }
    IMAGE& TargetMask() { return actualSize_ ? fullMask : fitMask; }

    IMAGE fitColor, fitMask, fitOriginal, fitOriginalMask, fitLayerAlpha;
    IMAGE fullColor{kVmemPagingFile}, fullMask{kVmemPagingFile};

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    void TakeRectangles();
    void ClampWindow(Rect& window) const;
    void UpdateCursor();

    IMAGE* source_ = nullptr;
    IMAGE* sourceMask_ = nullptr;
    IMAGE* layerAlpha_ = nullptr;
    bool ready_ = false;
    bool actualSize_ = false;
    bool panning_ = false;
    bool checker_ = false;
    bool transparentLayer_ = false;
    bool eraseOut_ = false;
    int lastX_ = 0, lastY_ = 0;
    QRect frame_, fitRect_, actualRect_;
    Rect window_;
};

}  // namespace editor
