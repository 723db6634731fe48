/*
 * Draws and wires the Material page's colour controls. ColorSlider is a value slider painted as a
 * one-row ramp of the colours its range gives. ColorSwatch holds pointers to the style's six
 * colour fields and rebinds its three sliders to either the red/green/blue fields or the
 * hue/saturation/value ones. When a slider accepts a value it calls Sync, which converts the
 * edited form with the engine's ToHSV or FromHSV, writes the other form back and refreshes every
 * slider, so each ramp follows the new working colour. Init must come first: until it binds the
 * fields, Sync and Show do nothing.
 */
#include "editor/colour_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "editor/system_colours.h"

namespace editor {

ColorSlider::ColorSlider(ColorSwatch* swatch, QWidget* parent) : ValueSlider(parent), swatch_(swatch) {}

// The kind is stored before Init and Refresh, so the ramp that Refresh builds is already of the
// new kind; the two zeros leave the slider without a label or linked control.
void ColorSlider::Setup(int32_t* value, int32_t minValue, int32_t maxValue, int fieldId, int kind) {
    kind_ = kind;
    Init(value, minValue, maxValue, fieldId, 0, 0);
    Refresh(true);
}

// Only a value the base slider accepted moves the other form. Sync(false) then converts from the
// swatch's present mode and refreshes every slider without rewriting their fields. A rejected
// value returns false and leaves both forms untouched.
bool ColorSlider::SetValue(int32_t v, bool fromSlider) {
    if (!ValueSlider::SetValue(v, fromSlider)) return false;
    if (swatch_) swatch_->Sync(false);
    return true;
}

// The ramp is rebuilt first, so the base Refresh repaints with the colours of the swatch's current
// working colour.
void ColorSlider::Refresh(bool updateField) {
    BuildRamp();
    ValueSlider::Refresh(updateField);
}

// For the 200 x 15 slider the ramp is 10 high and h is 5, so the ramp spans x 5..194 (190 wide)
// and the track runs from 5 to 195. The max(1, ...) guards keep a tiny widget from producing an
// empty ramp image.
void ColorSlider::TakeGeometry() {
    // The ramp takes the top two thirds; the thumb fills the rest and insets ramp and track.
    const int rampHeight = height() * 2 / 3;
    const int h = std::max(1, height() - rampHeight);
    rampRect_ = QRect(h, 0, std::max(1, width() - 2 * h), std::max(1, rampHeight));
    SetTrack(h, h, width() - h);
    // The ramp's width depends on the geometry, so the ramp is rebuilt every time the geometry is
    // taken.
    BuildRamp();
}

// Each column x maps to ramp = x * 256 / W, which stays in 0..255 because x < W. For W = 190 the
// last column gives 189 * 256 / 190 = 254, one step short of full.
void ColorSlider::BuildRamp() {
    const int W = rampRect_.width();
    ramp_ = QImage(W, 1, QImage::Format_RGB32);
    // Without a swatch the ramps use a default-constructed ColorHSV.
    const ColorHSV hsv = swatch_ ? swatch_->WorkHsv() : ColorHSV{};
    for (int x = 0; x < W; ++x) {
        ColorRGB c;
        const int ramp = x * 256 / W;
        switch (kind_) {
            case kRed:
                c.red = ramp;
                break;
            case kGreen:
                c.green = ramp;
                break;
            case kBlue:
                c.blue = ramp;
                break;
            case kHue:
                // Hue takes x * 252 / W, which keeps it inside the engine's 0..251 hue range. At W
                // = 190 the last column is hue 250, so the ramp ends just before red comes round
                // again.
                FromHSV(x * 252 / W, 255, 255, c);
                break;
            // The saturation and value ramps hold the other two components at the swatch's working
            // colour, so they change whenever Sync or Show changes that colour.
            case kSaturation:
                FromHSV(hsv.hue, ramp, hsv.value, c);
                break;
            // Any kind other than the five above, kValue included, ramps the value.
            default:
                FromHSV(hsv.hue, hsv.saturation, ramp, c);
                break;
        }
        ramp_.setPixel(x, 0, qRgb(c.red, c.green, c.blue));
    }
}

// A disabled slider shows only the face and the sunken edge, with no ramp or thumb.
void ColorSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = ButtonFace(this);
    painter.fillRect(rect(), face);
    if (isEnabled()) {
        // Every row of the ramp is alike: one row stretched to the ramp's height.
        painter.drawImage(rampRect_, ramp_);
        // The thumb is a triangle pointing up. Its tip is at ThumbX on the row just below the
        // ramp; its base lies h - 1 rows lower and is 2h - 2 pixels wide.
        const int x = ThumbX(), h = ThumbSize(), top = rampRect_.bottom() + 1;
        const QPoint thumb[3] = {{x, top}, {x + h - 1, top + h - 1}, {x - h + 1, top + h - 1}};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(Qt::black));
        painter.setBrush(face);
        painter.drawPolygon(thumb, 3);
        // Antialiasing is switched off again, so the sunken edge drawn next is drawn without it.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // The edge is drawn inside the rectangle it is given, one column and row short of its far sides:
    // given one more of each, it frames the whole ramp.
    DrawSunkenEdge(painter, this, rampRect_.adjusted(0, 0, 1, 1));
}

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {}

// mode_ is reset to -1, so the next SetMode binds the sliders to the new fields whatever mode it
// asks for, instead of returning early.
void ColorSwatch::Init(int32_t* hue, int32_t* saturation, int32_t* brightness, int32_t* red, int32_t* green,
                       int32_t* blue, std::array<ColorSlider*, 3> sliders, std::array<int, 3> fieldIds) {
    hue_ = hue, saturation_ = saturation, brightness_ = brightness;
    red_ = red, green_ = green, blue_ = blue;
    sliders_ = sliders;
    fieldIds_ = fieldIds;
    mode_ = -1;
}

// Asking for the mode already set does nothing, not even a repaint. The sliders get 0..255 for
// red, green and blue, 0..359 for hue and 0..100 for saturation and value. A null slider is
// skipped.
void ColorSwatch::SetMode(int m) {
    if (m == mode_) return;
    mode_ = m;
    struct Binding {
        int32_t* value;
        int32_t max;
        int kind;
    };
    const Binding rgb[3] = {
        {red_, 255, ColorSlider::kRed}, {green_, 255, ColorSlider::kGreen}, {blue_, 255, ColorSlider::kBlue}};
    const Binding hsv[3] = {{hue_, 359, ColorSlider::kHue},
                            {saturation_, 100, ColorSlider::kSaturation},
                            {brightness_, 100, ColorSlider::kValue}};
    const Binding* b = m == kModeRgb ? rgb : hsv;
    for (int i = 0; i < 3; ++i)
        if (sliders_[i]) sliders_[i]->Setup(b[i].value, 0, b[i].max, fieldIds_[i], b[i].kind);
    // The notice comes after the rebinding, so a handler that reads each slider's Bound() sees the
    // fields of the new mode.
    if (modeNotice_) modeNotice_(m);
    update();
}

// Only red_ and hue_ are checked for binding. From red/green/blue, the engine's ToHSV gives the
// working HSV. From the stored form, hue 0..359 is scaled to the engine's 0..251 and saturation
// and value 0..100 to 0..255: hue 120 becomes 120 * 251 / 359 = 83, and saturation 100 becomes
// 255.
void ColorSwatch::TakeWork(int source) {
    if (!red_ || !hue_) return;
    if (source == kModeRgb) {
        workRgb_ = {*red_, *green_, *blue_};
        workHsv_ = ToHSV(workRgb_);
    } else {
        workHsv_ = {*hue_ * 251 / 359, *saturation_ * 255 / 100, *brightness_ * 255 / 100};
        // workRgb_ starts from the stored red, green and blue; FromHSV then writes the converted
        // colour into it.
        workRgb_ = {*red_, *green_, *blue_};
        FromHSV(workHsv_.hue, workHsv_.saturation, workHsv_.value, workRgb_);
    }
}

// A negative source means the present mode. Converting from red/green/blue writes hue, saturation
// and value back scaled by 359/255, 100/255 and 100/255, so an engine result of 0, 255, 255 is
// stored as 0, 100, 100. Converting from hue/saturation/value writes the three engine channels as
// they are. Every slider is refreshed afterwards.
void ColorSwatch::Sync(bool showInFields, int source) {
    if (!red_ || !hue_) return;
    if (source < 0) source = mode_;
    TakeWork(source);
    if (source == kModeRgb) {
        *hue_ = workHsv_.hue * 359 / 255;
        *saturation_ = workHsv_.saturation * 100 / 255;
        *brightness_ = workHsv_.value * 100 / 255;
    } else {
        *red_ = workRgb_.red;
        *green_ = workRgb_.green;
        *blue_ = workRgb_.blue;
    }
    for (ColorSlider* s : sliders_)
        if (s) s->Refresh(showInFields);
    update();
}

// TakeWork still runs, so the ramps get the working HSV. The stored red, green and blue then
// replace the working RGB, so the swatch paints the fields as they are even when the two forms
// disagree. No field is written.
void ColorSwatch::Show() {
    if (!red_ || !hue_) return;
    TakeWork(mode_);
    // The swatch shows the colour that renders.
    workRgb_ = {*red_, *green_, *blue_};
    for (ColorSlider* s : sliders_)
        if (s) s->Refresh(true);
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The fields are plain int32 values, so each channel is clamped to 0..255 before it becomes a
    // QColor.
    const auto channel = [](int v) { return std::clamp(v, 0, 255); };
    painter.fillRect(rect(), ButtonFace(this));
    // The colour fills what the edge frames, no further.
    if (isEnabled())
        painter.fillRect(rect().adjusted(0, 0, -1, -1),
                         QColor(channel(workRgb_.red), channel(workRgb_.green), channel(workRgb_.blue)));
    // A disabled swatch shows only the face inside its edge.
    DrawSunkenEdge(painter, this, rect());
}

// Every left press flips between the two modes; other buttons are ignored. capturing_ is set here
// and cleared on the left release.
void ColorSwatch::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    capturing_ = true;
    SetMode(mode_ == kModeRgb ? kModeHsv : kModeRgb);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) capturing_ = false;
}

// A change of the swatch's enabled state is passed to each slider, so the picker is enabled and
// disabled as one. The base class still receives the event.
void ColorSwatch::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        for (ColorSlider* s : sliders_)
            if (s) s->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(e);
}

}  // namespace editor
