/*
 * Draws a ball whose marker shows two bound angles, and turns mouse gestures on it into new
 * values. Each change is clamped, written through the bound pointers, shown in the angle fields
 * found by control id and announced to the dialog in phases. Track carries a gesture from press to
 * release. SetHorizontal and SetVertical also serve typed values.
 */
#include "editor/light_direction.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "engine/utilities.h"

namespace editor {

LightDirectionControl::LightDirectionControl(QWidget* parent) : QWidget(parent) {}

void LightDirectionControl::Init(int32_t* horizontal, int32_t* vertical, int32_t hMin, int32_t hMax,
                                 int32_t vMin, int32_t vMax, int hFieldId, int vFieldId, int hLabelId,
                                 int vLabelId) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    hMin_ = hMin, hMax_ = hMax, vMin_ = vMin, vMax_ = vMax;
    hFieldId_ = hFieldId, vFieldId_ = vFieldId, hLabelId_ = hLabelId, vLabelId_ = vLabelId;
    // The clamp writes back through the pointers, so stored values outside the ranges are
    // corrected here.
    if (horizontal_) *horizontal_ = std::clamp(*horizontal_, hMin_, hMax_);
    if (vertical_) *vertical_ = std::clamp(*vertical_, vMin_, vMax_);
    ShowInFields();
    update();
}

void LightDirectionControl::ShowInFields() {
    const std::pair<int, const int32_t*> fields[] = {{hFieldId_, horizontal_}, {vFieldId_, vertical_}};
    for (const auto& [id, value] : fields)
        if (auto* field = qobject_cast<QLineEdit*>(id ? FindControl(window(), id) : nullptr); field && value)
            field->setText(QString::number(*value));
}

bool LightDirectionControl::SetAngle(int32_t* angle, int32_t lo, int32_t hi, int fieldId, int32_t v,
                                     bool fromControl) {
    if (!angle) return false;
    v = std::clamp(v, lo, hi);
    // An unchanged value posts nothing, so only real changes show up as changing notices.
    if (v == *angle) return false;
    *angle = v;
    const int id = ControlId(this);
    PostDialogMessage(Dialog(), kMessageChange, kPhaseChanging, id);
    // A typed value (fromControl false) finishes its change at once, and its field already holds
    // the text. A drag leaves the finished notice to Track's release and echoes each value into
    // the field.
    if (!fromControl) {
        PostDialogMessage(Dialog(), kMessageChange, kPhaseFinished, id);
    } else if (auto* field = qobject_cast<QLineEdit*>(fieldId ? FindControl(window(), fieldId) : nullptr)) {
        field->setText(QString::number(v));
    }
    update();
    return true;
}

bool LightDirectionControl::SetHorizontal(int32_t v, bool fromControl) {
    return SetAngle(horizontal_, hMin_, hMax_, hFieldId_, v, fromControl);
}

bool LightDirectionControl::SetVertical(int32_t v, bool fromControl) {
    return SetAngle(vertical_, vMin_, vMax_, vFieldId_, v, fromControl);
}

void LightDirectionControl::Rebind(int32_t* horizontal, int32_t* vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    Refresh();
}

void LightDirectionControl::Refresh() {
    ShowInFields();
    update();
}

QPoint LightDirectionControl::Centre() const {
    const QRect r = InnerRect();
    // For a 100 x 100 widget the inner rectangle spans 6 .. 93, which gives centre (50, 50) and
    // radius 44.
    return {(r.left() + r.right() + 1) / 2, (r.top() + r.bottom() + 1) / 2};
}

int LightDirectionControl::Radius() const {
    const QRect r = InnerRect();
    return std::min(r.width(), r.height()) / 2;
}

QPoint LightDirectionControl::Marker() const {
    const QPoint c = Centre();
    const int r = Radius();
    const int32_t h = horizontal_ ? *horizontal_ : 0, v = vertical_ ? *vertical_ : 0;
    const int vSpan = std::max(1, vMax_ - vMin_), hSpan = std::max(1, hMax_ - hMin_);
    // The distance grows with the vertical angle: with 0 .. 90 and radius 44, v 90 gives d 44, so
    // h 0 puts the marker at (94, 50).
    const int d = static_cast<int>(int64_t(v) * r / vSpan);
    const double theta = h * 6.28 / hSpan;
    return {c.x() + static_cast<int>(d * std::cos(theta)), c.y() - static_cast<int>(d * std::sin(theta))};
}

void LightDirectionControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint c = Centre();
    const int r = Radius(), cx = c.x(), cy = c.y();
    const bool enabled = isEnabled();
    // The white disc reaches 5 pixels past the ring and is painted only while enabled.
    if (enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(QPoint(cx - r - 5, cy - r - 5), QPoint(cx + r + 5, cy + r + 5)));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(cx - r - 6, cy, cx + r + 6, cy);
    p.drawLine(cx, cy - r - 6, cx, cy + r + 6);
    p.setPen(QColor(128, 128, 128));
    p.drawEllipse(QRect(QPoint(cx - r, cy - r), QPoint(cx + r, cy + r)));
    if (!enabled || !horizontal_ || !vertical_) return;
    const int hSpan = std::max(1, hMax_ - hMin_), vSpan = std::max(1, vMax_ - vMin_);
    if (DrawsMeridian()) {
        // The great circle through the marker, seen from above: an ellipse of half-width A turned to
        // the light's direction, drawn as 33 points from the bottom pole to the top one.
        const AngleTable& t = Angles();
        // e maps the vertical angle onto 0 .. 255. With 0 .. 90, v 45 gives e 127 and, at radius
        // 44, A about 21.9.
        const int e = (*vertical_ - vMin_) * 255 / vSpan;
        const double A = double(e) * r / 255;
        // k is the negated horizontal angle as a table index, and the double modulo keeps it in 0
        // .. 255: h 0 of 0 .. 360 gives k 255.
        const int k = (((hMin_ - *horizontal_) * 255 / hSpan + 255) % 256 + 256) % 256;
        QPolygon points;
        for (int i = -64; i <= 64; i += 4) {
            const int ti = (i % 256 + 256) % 256;
            const double u = A * t.cosTable[ti], w = r * t.sinTable[ti];
            points << QPoint(cx + static_cast<int>(u * t.cosTable[k] - w * t.sinTable[k]),
                             cy + static_cast<int>(u * t.sinTable[k] + w * t.cosTable[k]));
        }
        p.drawPolyline(points);
    }
    const QPoint m = Marker();
    p.setPen(Qt::black);
    p.drawLine(c, m);
    p.drawEllipse(QRect(m - QPoint(4, 4), m + QPoint(4, 4)));
}

void LightDirectionControl::Track(int x, int y, int phase) {
    // A press must land inside the widget; once a drag is under way, points outside still steer
    // the light.
    if ((!dragging_ || phase == kPhaseAboutToChange) && !rect().contains(x, y)) {
        dragging_ = false;
        return;
    }
    if (phase == kPhaseAboutToChange) {
        dragging_ = true;
        // Sent rather than posted, so the dialog handles the start before the changing notices.
        SendDialogMessage(Dialog(), kMessageChange, kPhaseAboutToChange, ControlId(this));
    }
    const QPoint c = Centre();
    const int dx = x - c.x(), dy = y - c.y();
    const int a = Angles().Angle256(dx, -dy);
    // a is the mouse's direction in 256ths of a turn, with y flipped upward. Straight above the
    // centre gives 64, and 360 x 64 / 256 = 90.
    SetHorizontal((hMax_ - hMin_) * a / 256 + hMin_, true);
    const int s = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
    // The distance is scaled by the vertical range over the radius, and SetAngle clamps it: 22
    // pixels gives 45, and 47 gives 96, stored as 90.
    SetVertical(static_cast<int32_t>(int64_t(s) * (vMax_ - vMin_) / std::max(1, Radius()) + vMin_), true);
    if (phase == kPhaseFinished) {
        PostDialogMessage(Dialog(), kMessageChange, kPhaseFinished, ControlId(this));
        dragging_ = false;
    }
}

void LightDirectionControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), kPhaseAboutToChange);
}

void LightDirectionControl::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !dragging_) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), kPhaseChanging);
}

void LightDirectionControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragging_) return;
    const QPoint p = e->position().toPoint();
    Track(p.x(), p.y(), kPhaseFinished);
}

void LightDirectionControl::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        // Fields and labels follow the ball's state, and the repaint shows or hides the disc.
        for (int id : {hFieldId_, vFieldId_, hLabelId_, vLabelId_})
            if (QWidget* w = id ? FindControl(window(), id) : nullptr) w->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(e);
}

}  // namespace editor
