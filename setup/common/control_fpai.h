// The logo link button of the setup programs: an owner-drawn button showing a logo bitmap blended over
// its background, a brighter one while the mouse is over it; a press opens the web address the program's
// string table holds under the button's control id.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "setup/common/string_table.h"

namespace setup {

class ControlFpai : public QWidget {
  public:
    explicit ControlFpai(QWidget* owner);

    // The button's control id (the string-table entry of its address) and the table to read it from.
    // The button is disabled when the entry is empty.
    void Setup(int controlId, const StringTable& strings);
    // The bitmaps (32 bits with transparency), the background picture under the owner's client area
    // (none: the colour alone) and the normal picture's opacity, 0 to 256.
    void SetLook(const QImage& normal, const QImage& hover, const QImage* background, QColor colour,
                 int opacity);

    bool Hovered() const { return hover_; }
    // The two composed pictures (made on the first paint).
    const QImage& NormalPicture();
    const QImage& HoverPicture();

    // Opens an address; the desktop's handler unless a test sets another.
    std::function<void(const std::string&)> open;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Compose();
    QImage Composed(const QImage& bitmap, int opacity) const;

    std::string address_;
    QImage normalBitmap_, hoverBitmap_, background_;
    QColor colour_ = Qt::white;
    int opacity_ = 256;
    QImage normal_, hovered_;
    bool composed_ = false;
    bool hover_ = false;
    bool pressed_ = false;
};

// The logo bitmaps drawn by this project: 136 (normal) and 137 (hover) for the setup program, 132 and
// 133 for the removal program. An unknown id gives a null image.
QImage LogoBitmap(int id);

}  // namespace setup
