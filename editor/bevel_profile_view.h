// The Shape page's profile view: the bevel's cross-section from the object's edge (left) inwards
// (right), filled below the curve, with the melt position as a red line. It recomputes whenever a Shape
// slider tells it of a change.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

namespace editor {

class BevelProfileView : public QWidget {
  public:
    // The curve's parameters in the order of the curve builder: p1 is the bevel position, p4 the power,
    // p6 the length (cap), p7 the height (scale), p8 the melt position; the others have no source.
    static constexpr int kParameters = 9;
    using Sources = std::array<const int32_t*, kParameters>;

    explicit BevelProfileView(QWidget* parent = nullptr);

    // Binds the sources (nullptr = the parameter's default), the reverse flag and the factors.
    void Init(int curveKind, const Sources& sources, const int32_t* reverse,
              const std::array<double, kParameters>& factors);
    // Builds the curve from the bound values and repaints.
    void Recompute();

    const std::array<uint8_t, 256>& Curve() const { return curve_; }
    // The pixel column of the melt line, -1 when none is drawn.
    int BaseLineX() const;
    QRect Inner() const { return rect().adjusted(6, 6, -6, -6); }

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

  private:
    double Parameter(int k) const;

    int curveKind_ = 8;
    Sources sources_{};
    const int32_t* reverse_ = nullptr;
    std::array<double, kParameters> factors_{};
    std::array<uint8_t, 256> curve_{};
};

}  // namespace editor
