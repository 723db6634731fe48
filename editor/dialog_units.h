// Dialog units: templates give positions and sizes in units of the dialog font, a quarter of its average
// character width across and an eighth of its height down, so that a layout keeps its proportions at
// every font size and screen density.
#pragma once

#include <QFont>
#include <QRect>

namespace editor {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    // Base units in pixels: the average character width and the character height.
    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

  private:
    int baseX_ = 1, baseY_ = 1;
};

}  // namespace editor
