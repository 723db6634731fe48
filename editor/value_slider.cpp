/*
 * Implements the slider and its number fields. The slider keeps a pointer to an integer it does
 * not own, maps the mouse x onto minValue .. maxValue across a track inset by the thumb size, and
 * reports every change to its dialog, and to a linked control when one is named, through the
 * change message. A field hands each parsed number to its slider through TakeNumber, which the
 * Shape and angle fields reroute. It puts its text back into TextRange when it loses the focus or
 * Enter is pressed. Companion controls are looked up by id in the slider's window.
 */
#include "editor/value_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "editor/system_colours.h"

namespace editor {

ValueSlider::ValueSlider(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // repainted without erasing
    TakeGeometry();
}

QObject* ValueSlider::Dialog() const {
    // Notices go to the object given to SetDialog when there is one, otherwise to the top-level
    // window.
    return dialog_ ? dialog_ : window();
}

QWidget* ValueSlider::Companion(int id) const {
    // Id 0 means no companion; ids are looked up in the window, not in Dialog().
    return id ? FindControl(window(), id) : nullptr;
}

void ValueSlider::TakeGeometry() {
    // The thumb is as wide as the slider is high, and the track is inset by that much on both
    // sides so the thumb never leaves the widget: 100 x 10 gives thumb 10 and track 10 .. 90. A
    // height of 0 still counts as 1.
    const int h = std::max(1, height());
    SetTrack(h, h, width() - h);
}

void ValueSlider::Init(int32_t* value, int32_t minValue, int32_t maxValue, int fieldId, int labelId,
                       int linkedId) {
    value_ = value;
    minValue_ = minValue;
    maxValue_ = maxValue;
    fieldId_ = fieldId;
    labelId_ = labelId;
    linkedId_ = linkedId;
    TakeGeometry();
    // The clamped value is written back through the pointer, but no notice is posted.
    if (value_) *value_ = std::clamp(*value_, minValue_, maxValue_);
    if (fieldId_) ShowInField();
    update();
}

void ValueSlider::ShowInField() {
    // Only a QLineEdit companion is written; any other widget with that id is left alone.
    if (auto* field = qobject_cast<QLineEdit*>(Companion(fieldId_))) field->setText(QString::number(Value()));
}

bool ValueSlider::SetValue(int32_t v, bool fromSlider) {
    if (!value_) return false;
    v = std::clamp(v, minValue_, maxValue_);
    // An unchanged value returns before anything is posted, so a repeated press or key reports
    // nothing.
    if (v == *value_) return false;
    *value_ = v;
    const int id = ControlId(this);
    PostDialogMessage(Dialog(), kMessageChange, kPhaseChanging, id);
    if (linkedId_) PostDialogMessage(Companion(linkedId_), kMessageChange, kPhaseChanging, id);
    // A change from the field finishes at once and leaves the text as typed, so 150 stays in the
    // field while the value becomes 100. A drag rewrites the field instead and finishes on
    // release.
    if (!fromSlider)
        PostDialogMessage(Dialog(), kMessageChange, kPhaseFinished, id);
    else if (fieldId_)
        ShowInField();
    update();
    return true;
}

void ValueSlider::Rebind(int32_t* value) {
    value_ = value;
    // Rebinding posts nothing; it only shows the new integer.
    Refresh(true);
}

void ValueSlider::Refresh(bool updateField) {
    if (updateField && fieldId_) ShowInField();
    update();
}

int ValueSlider::ThumbX() const {
    // 64-bit arithmetic, because max - min can exceed int32, as it does for INT32_MIN ..
    // INT32_MAX.
    const int64_t span = int64_t(maxValue_) - minValue_;
    // An empty range would divide by zero, so its thumb sits at the track's left.
    if (span == 0) return trackLeft_;
    // Truncates: -18 in -100 .. 100 on track 10 .. 90 gives 82 * 80 / 200 = 32.8 -> 32, plus 10 =
    // 42.
    return static_cast<int>((int64_t(Value()) - minValue_) * (trackRight_ - trackLeft_) / span + trackLeft_);
}

void ValueSlider::Track(int x, int y, int phase) {
    // A press is refused outside the widget, and so is any point while no gesture runs; once
    // dragging, moves and the release outside still count and are clamped at the ends.
    if (!dragging_ || phase == kPhaseAboutToChange) {
        if (!rect().contains(x, y)) {
            dragging_ = false;
            return;
        }
    }
    if (phase == kPhaseAboutToChange) {
        dragging_ = true;
        // Sent rather than posted, so the dialog handles phase 1 while the old value still stands.
        SendDialogMessage(Dialog(), kMessageChange, kPhaseAboutToChange, ControlId(this));
    }
    const int trackWidth = trackRight_ - trackLeft_;
    if (trackWidth != 0) {
        // Maps x to a value, truncating: x 43 on track 10 .. 90 for -100 .. 100 gives 200 * 33 /
        // 80 = 82, so -18. The int32 clamp keeps far-off points from wrapping before SetValue
        // clamps to the range.
        const int64_t v = (int64_t(maxValue_) - minValue_) * (x - trackLeft_) / trackWidth + minValue_;
        SetValue(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), true);
    }
    // The release ends the gesture; the finished notice is posted even when the value did not
    // change.
    if (phase == kPhaseFinished) {
        PostDialogMessage(Dialog(), kMessageChange, kPhaseFinished, ControlId(this));
        dragging_ = false;
    }
}

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = ButtonFace(this);
    // Because of the opaque-paint attribute nothing is erased beforehand, so the face fill has to
    // cover the whole widget.
    painter.fillRect(rect(), face);
    const int top = 0, bottom = height();
    const int h = thumbSize_;
    const int x = ThumbX();
    const bool enabled = isEnabled();
    if (enabled) {
        // A vertical ramp from mid-grey at the top towards the face colour at the bottom.
        const int f = face.red();
        for (int y = top; y < bottom; ++y) {
            // Only the face's red channel sets the grey. For example, height 10 and red 240 give
            // 128 at y 0, 184 at y 5 and 228 at y 9.
            const int g = bottom > top ? 128 + (f - 128) * (y - top) / (bottom - top) : 128;
            painter.setPen(QColor(g, g, g));
            painter.drawLine(trackLeft_, y, trackRight_ - 1, y);
        }
    } else {
        painter.setPen(QColor(192, 192, 192));
        painter.drawLine(trackLeft_, top, trackRight_ - 1, top);
    }
    // The apex is at the top at the thumb x, and the base lies on row h - 1 from x - h + 1 to x +
    // h - 1; at x 90 in a 100-wide slider the base ends at 99.
    const QPoint thumb[3] = {{x, top}, {x + h - 1, top + h - 1}, {x - h + 1, top + h - 1}};
    painter.setPen(enabled ? QColor(Qt::black) : QColor(192, 192, 192));
    painter.setBrush(face);
    painter.drawPolygon(thumb, 3);
}

void ValueSlider::resizeEvent(QResizeEvent*) {
    TakeGeometry();
}

void ValueSlider::mousePressEvent(QMouseEvent* e) {
    // Only the left button starts a gesture; a move needs it held, and a release ends only a
    // running drag.
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), kPhaseAboutToChange);
}

void ValueSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), kPhaseChanging);
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    if (dragging_) Track(p.x(), p.y(), kPhaseFinished);
}

void ValueSlider::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        // Only the field and the label follow the enabled state; the linked control does not.
        for (int id : {fieldId_, labelId_})
            if (QWidget* w = Companion(id)) w->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(e);
}

ValueField::ValueField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

int32_t ValueField::ParseNumber(const QString& text) {
    // Fourteen characters hold at most 14 digits, far below int64's limit, so the accumulation
    // cannot overflow before the int32 clamp.
    const QByteArray bytes = text.left(14).toLatin1();
    int64_t v = 0;
    int i = 0;
    bool negative = false;
    // Only one leading sign is read, and the digit run stops at the first other character: 12a3
    // reads 12, and - alone reads 0.
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+')) negative = bytes[i++] == '-';
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        v = v * 10 + (bytes[i] - '0');
    if (negative) v = -v;
    // Longer numbers saturate: 99999999999 gives 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void ValueField::keyPressEvent(QKeyEvent* e) {
    // Enter commits the number and stays in the field: the value is taken, the text shows what was
    // taken, and the key goes no further (the dialog would take it as OK and close).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        TakeNumber(ParseNumber(text()));
        FitTextToRange();
        selectAll();
        e->accept();
        return;
    }
    const QString text = e->text();
    // Printable characters other than digits and the minus sign are discarded; keys without text
    // (arrows, deletion, shortcuts) and control characters pass.
    if (!text.isEmpty() && text.at(0).isPrint()) {
        const QChar c = text.at(0);
        // Non-ASCII digits are rejected too, since ParseNumber reads only 0 to 9.
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-')) return;
    }
    QLineEdit::keyPressEvent(e);
}

void ValueField::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    // Every release, arrows included, re-reads the whole text, so the value follows the text as
    // typed. An emptied field gives 0, which the slider clamps to its minimum.
    TakeNumber(ParseNumber(text()));
}

void ValueField::TakeNumber(int32_t v) {
    // Passing false marks the change as not from the slider, so SetValue posts both the changing
    // and the finished notice; with no slider the number goes nowhere.
    if (slider_) slider_->SetValue(v, false);
}

void ValueField::TextRange(int32_t& lo, int32_t& hi) const {
    lo = slider_ ? slider_->MinValue() : INT32_MIN;
    // Without a slider, the text is only brought into the int32 range.
    hi = slider_ ? slider_->MaxValue() : INT32_MAX;
}

void ValueField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    QObject* dialog = slider_ ? slider_->Dialog() : window();
    // The field announces phase 1 under its own id, posted, before any key; the slider's later
    // notices carry the slider's id.
    PostDialogMessage(dialog, kMessageChange, kPhaseAboutToChange, ControlId(this));
}

void ValueField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    FitTextToRange();
}

void ValueField::FitTextToRange() {
    if (text().isEmpty()) {
        // An empty field shows 0 even when 0 is outside the range, and the bound value is not
        // touched here.
        setText(QStringLiteral("0"));
        return;
    }
    int32_t lo = 0, hi = 0;
    TextRange(lo, hi);
    const int32_t v = ParseNumber(text());
    // Text inside the range is left as typed, so 000 or 0007 stays; only text outside it is
    // replaced by the nearer end.
    if (v < lo)
        setText(QString::number(lo));
    else if (v > hi)
        setText(QString::number(hi));
}

void ShapeValueField::TakeNumber(int32_t v) {
    ValueField::TakeNumber(v);
    // The profile is redrawn after the slider has taken the number.
    if (refreshProfile_) refreshProfile_();
}

void ShapeValueField::TextRange(int32_t& lo, int32_t& hi) const {
    lo = 0;
    hi = 100;
}

void AngleField::SetAxis(int axis, int32_t lo, int32_t hi, std::function<void(int32_t)> setAngle) {
    axis_ = axis;
    lo_ = lo;
    hi_ = hi;
    setAngle_ = std::move(setAngle);
}

void AngleField::TakeNumber(int32_t v) {
    // The number is passed on unclamped.
    if (setAngle_) setAngle_(v);
}

void AngleField::TextRange(int32_t& lo, int32_t& hi) const {
    lo = lo_;
    hi = hi_;
}

}  // namespace editor
