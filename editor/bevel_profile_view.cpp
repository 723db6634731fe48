/*
 * Draws the Shape page's bevel profile: Init binds pointers to the live slider values and their
 * factors, Recompute turns them into a 256-entry curve, and paintEvent plots it column by column.
 * A change notice posted to the widget triggers Recompute, so the drawing follows the sliders
 * without being told their values. Because only pointers are kept, the bound integers must outlive
 * the view and are read afresh on every Recompute.
 */
#include "editor/bevel_profile_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "editor/dialog_messages.h"
#include "editor/system_colours.h"

namespace editor {

namespace {

// Used for a parameter with no bound source, e.g. p[8] = 0 means no melt line and p[3] = 1.0 sets
// the curve's top end.
constexpr double kDefaults[BevelProfileView::kParameters] = {1.0, 0.5, 0, 1.0, 1.0, 0, 1.0, 1.0, 0};

}  // namespace

BevelProfileView::BevelProfileView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // repainted without erasing
    // Until Init and Recompute run, the curve is the diagonal and every factor leaves its source
    // unscaled.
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
    // A slider value is a percentage: 50 with factor 1 gives 0.5.
    return sources_[k] ? *sources_[k] * factors_[k] * 0.01 : kDefaults[k];
}

void BevelProfileView::Recompute() {
    double p[kParameters];
    for (int k = 0; k < kParameters; ++k)
        p[k] = Parameter(k);
    // Two quarter circles over 0 .. 255 meeting at the bevel position, in floating point. The relief's
    // integer arcs (BevelCurveAt) differ from these by a step here and there; the drawing shows the shape.
    const double m = p[1], y0 = p[2], y1 = p[3];
    // With m = 0.5, mid is 127, so index 127 already takes the upper arc and reaches exactly 0.5,
    // i.e. 127.
    const int mid = static_cast<int>(m * 255);
    const int lo = static_cast<int>(p[5] * 255), hi = static_cast<int>(p[6] * 255);
    for (int i = 0; i < 256; ++i) {
        double v;
        if (i < mid) {
            // Rising from y0 to m.
            const double a = m - y0;
            // The clamp keeps the root's argument non-negative; for i = 64, m = 0.5, y0 = 0: x =
            // 0.251 and v = 0.068, so c = 17.
            const double x = std::clamp(i / 255.0 - y0, 0.0, std::max(a, 0.0));
            v = a <= 0 ? y0 : a - std::sqrt(a * a - x * x) + y0;
        } else {
            // From m up to y1.
            const double b = y1 - m;
            const double x = std::clamp(y1 - i / 255.0, 0.0, std::max(b, 0.0));
            v = b <= 0 ? y1 : std::sqrt(b * b - x * x) + m;
        }
        int c = static_cast<int>(v * 255);
        // Blended towards the straight line by what the bevel power leaves.
        c = static_cast<uint8_t>(c + static_cast<int>((i - c) * (1 - p[4])));
        if (reverse_ && *reverse_ != 0) c = 255 - c;
        // The length cap: with length 50, hi is 127. Taking max(lo, hi) keeps the range valid when
        // the cap falls below the floor.
        c = std::clamp(c, lo, std::max(lo, hi));
        // The height scales after mirroring and capping: a capped 127 at height 50 becomes 63.
        curve_[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(c * p[7]), 0, 255));
    }
    update();
}

int BevelProfileView::BaseLineX() const {
    const double base = Parameter(8);
    // A melt position of 0 draws no line.
    if (base == 0) return -1;
    const QRect inner = Inner();
    // In a 120-pixel-wide view the inner width is 108, so a base of 0.5 puts the line at 6 + 53 =
    // 59.
    return inner.left() + static_cast<int>((inner.width() - 1) * base);
}

bool BevelProfileView::event(QEvent* e) {
    // Every change notice is consumed, but only the changing and finished phases recompute.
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
    // A disabled view shows only its face and sunken edge.
    if (!isEnabled()) return;
    const QRect inner = Inner();
    const int W = inner.width(), top = inner.top(), bottom = inner.bottom() + 1;
    // At least two columns are needed, since the mapping below divides by W - 1.
    if (W < 2) return;
    for (int x = 0; x < W; ++x) {
        // Spreads 0..255 over the columns, so the first column reads entry 0 and the last reads
        // entry 255.
        const int k = x * 255 / (W - 1);
        // Curve value 0 lands on the bottom row and 255 one step below the top, each column being
        // white above y and grey from y down.
        const int y = std::clamp(bottom - curve_[k] * (bottom - top) / 256 - 1, top, bottom);
        painter.fillRect(inner.left() + x, top, 1, y - top, Qt::white);
        painter.fillRect(inner.left() + x, y, 1, bottom - y, QColor(128, 128, 128));
    }
    if (const int x = BaseLineX(); x >= 0) painter.fillRect(x, top, 1, bottom - top, QColor(220, 0, 0));
}

}  // namespace editor
