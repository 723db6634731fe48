// The editor's small command buttons: a grey glyph tinted with the system colours, drawn in one of four
// looks (plain, highlighted and framed, framed, faded). A button can be latched on, which keeps it
// highlighted (the lock buttons and the buttons that show a mode).
#pragma once

#include <QAbstractButton>
#include <memory>

#include "engine/image.h"

namespace editor {

class BitmapButton : public QAbstractButton {
  public:
    // The four looks of the button.
    enum Look { kLookNormal = 1, kLookHighlight = 2, kLookFocus = 3, kLookDisabled = 4 };

    explicit BitmapButton(QWidget* parent = nullptr);

    void SetGlyph(int resourceId);
    int Glyph() const { return glyphId_; }
    // Stores the latched state and redraws the button whole: plain or highlighted, with no focus frame
    // even while it has the focus (the frame comes with the next focus change).
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }

    // The look the next paint uses.
    Look CurrentLook() const;
    // The three images, once the first paint built them.
    bool Built() const { return built_; }
    IMAGE& NormalImage() { return normalImage_; }
    IMAGE& HighlightImage() { return highlightImage_; }
    IMAGE& DisabledImage() { return disabledImage_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void focusInEvent(QFocusEvent*) override;

  private:
    void BuildImages();

    int glyphId_ = 0;
    bool checked_ = false;
    bool built_ = false;
    bool focusFrame_ = false;  // the focus change drew the frame; a whole redraw drops it
    IMAGE normalImage_, highlightImage_, disabledImage_;
};

}  // namespace editor
