// The Lighting page's direction ball: the bound light's horizontal angle is the direction of a marker
// seen from the centre, its vertical angle the marker's distance from the centre. A click or a drag
// points the light at the mouse; two angle fields show the numbers.
#pragma once

#include <QWidget>
#include <cstdint>

namespace editor {

class LightDirectionControl : public QWidget {
  public:
    explicit LightDirectionControl(QWidget* parent = nullptr);

    // Binds the angles, clamps both into their ranges (writing them back) and shows them in the fields.
    virtual void Init(int32_t* horizontal, int32_t* vertical, int32_t hMin, int32_t hMax, int32_t vMin,
                      int32_t vMax, int hFieldId, int vFieldId, int hLabelId, int vLabelId);
    // Clamp and store; false when that is the present value. Posts the changing notice and, unless the
    // change comes from the control itself, the finished notice; else shows the value in its field.
    virtual bool SetHorizontal(int32_t v, bool fromControl);
    virtual bool SetVertical(int32_t v, bool fromControl);
    // Binds another light's pair, shows it and repaints, without any notice.
    virtual void Rebind(int32_t* horizontal, int32_t* vertical);
    virtual void Refresh();
    // A mouse gesture: phase 1 press, 2 move while captured, 3 release.
    virtual void Track(int x, int y, int phase);

    void SetDialog(QObject* dialog) { dialog_ = dialog; }
    QObject* Dialog() const { return dialog_ ? dialog_ : window(); }

    // Derived geometry: the centre and radius of the ball, and the marker for the bound angles.
    QPoint Centre() const;
    int Radius() const;
    QPoint Marker() const;
    // Whether the meridian through the marker is drawn.
    bool DrawsMeridian() const { return vertical_ && *vertical_ < vMax_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

  private:
    bool SetAngle(int32_t* angle, int32_t lo, int32_t hi, int fieldId, int32_t v, bool fromControl);
    void ShowInFields();
    QRect InnerRect() const { return rect().adjusted(6, 6, -6, -6); }

    int32_t* horizontal_ = nullptr;
    int32_t* vertical_ = nullptr;
    int32_t hMin_ = 0, hMax_ = 360, vMin_ = 0, vMax_ = 90;
    int hFieldId_ = 0, vFieldId_ = 0, hLabelId_ = 0, vLabelId_ = 0;
    QObject* dialog_ = nullptr;
    bool dragging_ = false;
};

}  // namespace editor
