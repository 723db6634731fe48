// The Material page's colour picker: a swatch of the material colour and three colour sliders beside it.
// The sliders edit red, green and blue (mode 0) or hue, saturation and value (mode 1); a click on the
// swatch switches the mode. Editing one form brings the other in line at once, through the engine's own
// colour conversion, so both forms in the style describe the same colour.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "editor/value_slider.h"
#include "engine/utilities.h"

namespace editor {

class ColorSwatch;

// A value slider whose track is a ramp of the colours its value would give.
class ColorSlider : public ValueSlider {
  public:
    enum Kind { kRed = 1, kGreen, kBlue, kHue, kSaturation, kValue };

    ColorSlider(ColorSwatch* swatch, QWidget* parent);

    // Binds the slider without label or linked control, takes the geometry and refreshes.
    void Setup(int32_t* value, int32_t minValue, int32_t maxValue, int fieldId, int kind);
    // Stores the value as any slider does, then lets the other colour form follow.
    bool SetValue(int32_t v, bool fromSlider) override;
    // Recomputes the ramp from the swatch's colour, shows the value when asked, repaints.
    void Refresh(bool updateField) override;

    int Kind() const { return kind_; }
    QRect RampRect() const { return rampRect_; }
    const QImage& Ramp() const { return ramp_; }

  protected:
    void TakeGeometry() override;
    void paintEvent(QPaintEvent*) override;

  private:
    void BuildRamp();

    ColorSwatch* swatch_;
    int kind_ = kRed;
    QImage ramp_;
    QRect rampRect_;
};

class ColorSwatch : public QWidget {
  public:
    static constexpr int kModeRgb = 0;
    static constexpr int kModeHsv = 1;

    explicit ColorSwatch(QWidget* parent = nullptr);

    // Binds the six fields of the style and the three sliders with their fields.
    void Init(int32_t* hue, int32_t* saturation, int32_t* brightness, int32_t* red, int32_t* green,
              int32_t* blue, std::array<ColorSlider*, 3> sliders, std::array<int, 3> fieldIds);
    // Binds the sliders to the form of mode `m`; the values stay as they are.
    void SetMode(int m);
    int Mode() const { return mode_; }
    // Brings the other form in line with the one being edited (`source` = a mode, or -1 for the present
    // mode), refreshes the sliders (showing their values when asked) and repaints.
    void Sync(bool showInFields, int source = -1);
    // Shows the bound values without writing any of them.
    void Show();

    // The colour being shown, as the engine's red, green, blue and hue (0..251), saturation, value.
    const ColorRGB& WorkRgb() const { return workRgb_; }
    const ColorHSV& WorkHsv() const { return workHsv_; }
    // Called after every mode switch, to name the sliders.
    void SetModeNotice(std::function<void(int)> notice) { modeNotice_ = std::move(notice); }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

  private:
    void TakeWork(int source);

    int mode_ = -1;
    int32_t *hue_ = nullptr, *saturation_ = nullptr, *brightness_ = nullptr;
    int32_t *red_ = nullptr, *green_ = nullptr, *blue_ = nullptr;
    std::array<ColorSlider*, 3> sliders_{};
    std::array<int, 3> fieldIds_{};
    ColorRGB workRgb_;
    ColorHSV workHsv_;
    bool capturing_ = false;
    std::function<void(int)> modeNotice_;
};

}  // namespace editor
