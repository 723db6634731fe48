#include "editor/bevel_profile_view.h"

#include <QPainter>
#include <algorithm>

#include "editor/dialog_messages.h"
#include "editor/system_colours.h"
#include "engine/bevel_curve.h"

namespace editor {

namespace {

constexpr double kDefaults[BevelProfileView::kParameters] = {1.0, 0.5, 0, 1.0, 1.0, 0, 1.0, 1.0, 0};

}  // namespace

BevelProfileView::BevelProfileView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // repainted without erasing
    factors_.fill(1.0);
    for (int i = 0; i < 256; ++i)
        curve_[i] = static_cast<uint8_t>(i);
}

void BevelProfileView::Init(int curveKind, const Sources& sources, const int32_t* reverse,
                            const std::array<double, kParameters>& factors) {
    curveKind_ = curveKind;
    sources_ = sources;
    reverse_ = reverse;
    factors_ = factors;
}

double BevelProfileView::Parameter(int k) const {
    return sources_[k] ? *sources_[k] * factors_[k] * 0.01 : kDefaults[k];
}

void BevelProfileView::Recompute() {
    double p[kParameters];
    for (int k = 0; k < kParameters; ++k)
        p[k] = Parameter(k);
    // The relief's own curve over 0 .. 255, the arcs meeting at the bevel position.
    const int64_t mid = std::clamp<int64_t>(static_cast<int64_t>(p[1] * 255), 0, 255);
    const int64_t power = std::clamp<int64_t>(std::llround(p[4] * 100), -10000, 10000);
    const int lo = static_cast<int>(p[5] * 255), hi = static_cast<int>(p[6] * 255);
    for (int i = 0; i < 256; ++i) {
        int c = static_cast<uint8_t>(i < 255 ? BevelCurveAt(i, mid, 255, power) : 255);
        if (reverse_ && *reverse_ != 0) c = 255 - c;
        c = std::clamp(c, lo, std::max(lo, hi));
        curve_[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(c * p[7]), 0, 255));
    }
    update();
}

int BevelProfileView::BaseLineX() const {
    const double base = Parameter(8);
    if (base == 0) return -1;
    const QRect inner = Inner();
    return inner.left() + static_cast<int>((inner.width() - 1) * base);
}

bool BevelProfileView::event(QEvent* e) {
    if (const DialogMessage* m = AsDialogMessage(e); m && m->message == kMessageChange) {
        if (m->wParam == kPhaseChanging || m->wParam == kPhaseFinished) Recompute();
        return true;
    }
    return QWidget::event(e);
}

void BevelProfileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFace(this));
    DrawSunkenEdge(painter, this, rect());
    if (!isEnabled()) return;
    const QRect inner = Inner();
    const int W = inner.width(), top = inner.top(), bottom = inner.bottom() + 1;
    if (W < 2) return;
    for (int x = 0; x < W; ++x) {
        const int k = x * 255 / (W - 1);
        const int y = std::clamp(bottom - curve_[k] * (bottom - top) / 256 - 1, top, bottom);
        painter.fillRect(inner.left() + x, top, 1, y - top, Qt::white);
        painter.fillRect(inner.left() + x, y, 1, bottom - y, QColor(128, 128, 128));
    }
    if (const int x = BaseLineX(); x >= 0) painter.fillRect(x, top, 1, bottom - top, QColor(220, 0, 0));
}

}  // namespace editor
