// The about box: the product's splash picture with hot spots. A hot spot lights up while the pointer is
// over it; a click on one opens its target and closes the box, a click anywhere else just closes it.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace editor {

class AboutBox : public QDialog {
  public:
    struct HotSpot {
        QRect rect;
        QString caption;
        QString target;  // a file, folder or address, opened as the desktop opens it
    };

    // `helpPage` and `styleFolder` become the targets of the two hot spots.
    AboutBox(const QString& helpPage, const QString& styleFolder, QWidget* parent = nullptr);

    const std::vector<HotSpot>& HotSpots() const { return hotSpots_; }
    int Highlighted() const { return highlighted_; }
    // How targets are opened (the desktop's default by default; tests record instead).
    void SetOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

    // The splash picture alone, as drawn for a box of this size.
    static QImage Splash(const QSize& size, qreal scale = 1.0);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    int HotSpotAt(const QPoint& p) const;
    void DrawHotSpot(class QPainter& painter, int i, bool lit) const;

    QImage splash_;
    std::vector<HotSpot> hotSpots_;
    int highlighted_ = -1;
    std::function<void(const QString&)> opener_;
};

// Shows the about box of the module whose data lie in `moduleFolder`; false when no window can be shown.
bool ShowAboutBox(const QString& moduleFolder);

}  // namespace editor
