// The value slider: a flat horizontal track with a triangular thumb, bound to one integer of the live
// style, and its numeric field. The slider tells its dialog of every change with message 2024: phase 1
// before it writes the value (sent, so the dialog can save an undo step first), 2 while it changes and 3
// when the change is finished (both posted).
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace editor {

class ValueSlider : public QWidget {
  public:
    explicit ValueSlider(QWidget* parent = nullptr);

    // Binds the slider, clamps the bound value into the range (writing it back) and shows it in the field.
    // The dialog that receives the notices is the slider's window unless `SetDialog` named another.
    virtual void Init(int32_t* value, int32_t minValue, int32_t maxValue, int fieldId, int labelId,
                      int linkedId);
    // Clamps and stores `v`; false when that is the present value. Posts the changing notice (and, unless
    // the change comes from the slider itself, the finished notice) and repaints.
    virtual bool SetValue(int32_t v, bool fromSlider);
    // Binds another integer (one slider serving several channels) and shows it.
    virtual void Rebind(int32_t* value);
    // Shows the bound value in the field when asked, and repaints.
    virtual void Refresh(bool updateField);
    // A mouse gesture: phase 1 press, 2 move while captured, 3 release.
    virtual void Track(int x, int y, int phase);

    void SetDialog(QObject* dialog) { dialog_ = dialog; }
    QObject* Dialog() const;

    int32_t Value() const { return value_ ? *value_ : 0; }
    // The integer the slider is bound to; nullptr before Init.
    const int32_t* Bound() const { return value_; }
    int32_t MinValue() const { return minValue_; }
    int32_t MaxValue() const { return maxValue_; }
    int FieldId() const { return fieldId_; }
    // The thumb's x for the bound value.
    int ThumbX() const;
    int TrackLeft() const { return trackLeft_; }
    int TrackRight() const { return trackRight_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

    // Takes the thumb size and the track from the client size; a slider of another shape overrides it.
    virtual void TakeGeometry();
    void SetTrack(int thumbSize, int left, int right) {
        thumbSize_ = thumbSize;
        trackLeft_ = left;
        trackRight_ = right;
    }
    int ThumbSize() const { return thumbSize_; }

  private:
    void ShowInField();
    QWidget* Companion(int id) const;

    int32_t* value_ = nullptr;
    int32_t minValue_ = 0, maxValue_ = 100;
    int fieldId_ = 0, labelId_ = 0, linkedId_ = 0;
    QObject* dialog_ = nullptr;
    int thumbSize_ = 1, trackLeft_ = 0, trackRight_ = 1;
    bool dragging_ = false;
};

// The numeric field beside a slider: digits, the minus sign and control keys only; every key release
// hands the number to the slider, and leaving the field puts the text back inside the range. Enter does
// the same and stays in the field.
class ValueField : public QLineEdit {
  public:
    explicit ValueField(QWidget* parent = nullptr);

    void SetSlider(ValueSlider* slider) { slider_ = slider; }
    ValueSlider* Slider() const { return slider_; }

    // The leading decimal number of a field's text (at most its first 14 characters); 0 without digits.
    static int32_t ParseNumber(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

    // What a key release does with the number typed; the slider takes it by default.
    virtual void TakeNumber(int32_t v);
    // The range the text is put back into when the field loses the focus or Enter is pressed.
    virtual void TextRange(int32_t& lo, int32_t& hi) const;

  private:
    // An empty text becomes "0", a number outside the range its nearer end.
    void FitTextToRange();

    ValueSlider* slider_ = nullptr;
};

// The Shape page's fields: the bevel profile view is redrawn after every key release, and the text is put
// back into 0 .. 100 whatever the slider's range.
class ShapeValueField : public ValueField {
  public:
    using ValueField::ValueField;
    void SetProfileRefresh(std::function<void()> refresh) { refreshProfile_ = std::move(refresh); }

  protected:
    void TakeNumber(int32_t v) override;
    void TextRange(int32_t& lo, int32_t& hi) const override;

  private:
    std::function<void()> refreshProfile_;
};

// The light angle fields: a key release sets the horizontal or the vertical angle of the light direction
// control, whose range for that axis the text is kept in.
class AngleField : public ValueField {
  public:
    using ValueField::ValueField;
    // `setAngle` takes the typed angle (the control clamps it); lo .. hi is the axis's range.
    void SetAxis(int axis, int32_t lo, int32_t hi, std::function<void(int32_t)> setAngle);
    int Axis() const { return axis_; }

  protected:
    void TakeNumber(int32_t v) override;
    void TextRange(int32_t& lo, int32_t& hi) const override;

  private:
    int axis_ = 0;
    int32_t lo_ = 0, hi_ = 360;
    std::function<void(int32_t)> setAngle_;
};

}  // namespace editor
