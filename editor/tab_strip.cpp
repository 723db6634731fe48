/*
 * Draws a row of tabs above a dialog's page frames and switches pages by showing one page's
 * controls at a time. Controls are known only by id and looked up in the dialog given to Init,
 * which must come first; AddPage starts a page and AddPageControl adds to the last one started.
 * Layout stacks every page on the first page's frame and sets the strip just above it. ShowPage
 * sets visibility and may move the dialog, and a left click on another tab calls it.
 */
#include "editor/tab_strip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <algorithm>

#include "editor/bitmap_button.h"
#include "editor/control_ids.h"
#include "editor/system_colours.h"

namespace editor {

namespace {

QPolygon TabShape(const QRect& r) {
    // R and B are one past the last pixel; the right side is a slant about h+6 pixels wide that
    // ends two pixels beyond R at the bottom.
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    const int h = B - T;
    QPolygon shape;
    shape << QPoint(L, B) << QPoint(L, T + 3) << QPoint(L + 1, T + 1) << QPoint(L + 3, T)
          << QPoint(R - h - 4, T) << QPoint(R - h + 2, T + 3) << QPoint(R - 4, B - 3) << QPoint(R + 2, B);
    return shape;
}

}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {}

void TabStrip::Init(QWidget* dialog, int previewId, int frameId, int statusId) {
    dialog_ = dialog;
    previewId_ = previewId;
    frameId_ = frameId;
    statusId_ = statusId;
}

void TabStrip::AddCommon(int id) {
    // Ids past kMaxIds are dropped without notice, as are pages past kMaxPages and page controls
    // past kMaxIds.
    if (commonIds_.size() < kMaxIds) commonIds_.push_back(id);
}

void TabStrip::AddGroup(int id) {
    if (groupIds_.size() < kMaxIds) groupIds_.push_back(id);
}

void TabStrip::AddPage(int tabLabelId, int frameId, int lockId) {
    if (pages_.size() >= kMaxPages) return;
    pages_.push_back(Page{tabLabelId, frameId, lockId, {}});
    ComputeTabs();
}

void TabStrip::AddPageControl(int id) {
    // A control added before any page is dropped.
    if (!pages_.empty() && pages_.back().controlIds.size() < kMaxIds) pages_.back().controlIds.push_back(id);
}

QWidget* TabStrip::Control(int id) const {
    return FindControl(dialog_, id);
}

QString TabStrip::Caption(int i) const {
    QWidget* label = Control(pages_[i].tabLabelId);
    QString text = label ? label->property("text").toString() : QString();
    // Captions are the label's text property, cut to 15 characters; a missing label gives an empty
    // caption.
    return text.left(15);
}

bool TabStrip::PageLocked(int i) const {
    auto* lock = dynamic_cast<BitmapButton*>(Control(pages_[i].lockId));
    return lock && lock->IsChecked();
}

void TabStrip::ComputeTabs() {
    // Tabs sit side by side along the strip's bottom, each overlapping the next by half its height; a tab
    // is its caption plus its slant and some air, the air shrinking when the strip is narrow.
    const QFontMetrics metrics(font());
    const int h = std::max(metrics.height() + 6, 12);
    int captions = 0;
    for (int i = 0; i < PageCount(); ++i)
        captions += metrics.horizontalAdvance(Caption(i));
    // Example: captions of 40 and 60 pixels with h of 20 give fixed = 100 + 2*26 - 10 = 142; a
    // strip 200 wide gives air (200-142)/2 = 29, clamped to 12, so the tabs are 78 wide at x 0 and
    // 98 wide at x 68.
    const int fixed = captions + PageCount() * (h + 6) - std::max(0, PageCount() - 1) * (h / 2);
    const int air = PageCount() > 0 ? std::clamp((width() - fixed) / PageCount(), 0, 12) : 0;
    tabRects_.clear();
    int x = 0;
    for (int i = 0; i < PageCount(); ++i) {
        const int tabWidth = metrics.horizontalAdvance(Caption(i)) + h + 6 + air;
        tabRects_.emplace_back(x, height() - h, tabWidth, h);
        x += tabWidth - h / 2;
    }
}

void TabStrip::Layout() {
    if (!dialog_ || pages_.empty()) return;
    QWidget* first = Control(pages_[0].frameId);
    if (!first) return;
    for (const Page& page : pages_) {
        QWidget* frame = Control(page.frameId);
        if (!frame) continue;
        // Each frame is moved onto the first frame's position and its controls by the same offset,
        // so all pages occupy one place.
        const QPoint shift = first->pos() - frame->pos();
        if (shift.isNull()) continue;
        frame->move(frame->pos() + shift);
        for (int id : page.controlIds)
            if (QWidget* w = Control(id)) w->move(w->pos() + shift);
        // A lock under another parent has other coordinates and is left where it is.
        if (QWidget* lock = Control(page.lockId); lock && lock->parentWidget() == frame->parentWidget())
            lock->move(lock->pos() + shift);
    }
    // The strip lies on the first page's frame, its tabs ending where the frame's top begins.
    const QFontMetrics metrics(font());
    const int h = std::max(metrics.height() + 6, 12);
    setGeometry(first->x(), first->y() - h, first->width(), h);
    ComputeTabs();
    // Captions that do not fit above the frame widen the strip rather than being cut.
    if (!tabRects_.empty()) {
        const QRect& last = tabRects_.back();
        if (last.left() + last.width() + 3 > width()) resize(last.left() + last.width() + 3, h);
    }
    // Raised above its siblings; adjustSize then lets the dialog take in a widened strip.
    raise();
    dialog_->adjustSize();
}

void TabStrip::ShowPage(int page, const QPoint* position) {
    // An out-of-range page falls back to the first.
    if (page < 0 || page >= PageCount()) page = 0;
    current_ = page;
    for (int id : commonIds_)
        if (QWidget* w = Control(id)) w->show();
    // Group controls follow groupShown_, while common ones are always shown.
    for (int id : groupIds_)
        if (QWidget* w = Control(id)) w->setVisible(groupShown_);
    for (int i = 0; i < PageCount(); ++i) {
        const bool shown = i == current_;
        const Page& p = pages_[i];
        if (QWidget* w = Control(p.frameId)) w->setVisible(shown);
        if (QWidget* w = Control(p.lockId)) w->setVisible(shown);
        for (int id : p.controlIds)
            if (QWidget* w = Control(id)) w->setVisible(shown);
    }
    ComputeTabs();
    update();
    if (QWidget* status = Control(statusId_)) status->update();
    if (!position || !dialog_) return;
    const QScreen* screen = dialog_->screen() ? dialog_->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 by 768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = dialog_->frameGeometry().size();
    int x = position->x(), y = position->y();
    // A negative coordinate centres the dialog on the available area, and one at or past the far
    // edge pulls the dialog back so its far side meets that edge: x 2000 on an area 1920 wide, for
    // a dialog 600 wide, gives 1320. Other values are kept.
    x = x < 0 ? area.left() + (area.width() - size.width()) / 2
              : (x >= area.right() + 1 ? area.right() + 1 - size.width() : x);
    y = y < 0 ? area.top() + (area.height() - size.height()) / 2
              : (y >= area.bottom() + 1 ? area.bottom() + 1 - size.height() : y);
    dialog_->move(x, y);
}

QPoint TabStrip::GetPosition() const {
    return dialog_ ? dialog_->pos() : QPoint();
}

int TabStrip::PageAt(const QPoint& point) const {
    for (int i = 0; i < PageCount(); ++i) {
        if (i == current_) continue;
        const QRect& r = tabRects_[i];
        const int R = r.left() + r.width(), B = r.top() + r.height();
        // The current tab is never hit; x < R - B + y keeps only points left of the line through
        // (R, B) that moves one pixel left per pixel up, so the slanted end does not count.
        if (r.contains(point) && point.x() < R - B + point.y()) return i;
    }
    return -1;
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor green(0, 200, 0);
    auto drawCaption = [&](int i, const QColor& colour) {
        QRect r = tabRects_[i];
        r.setLeft(r.left() + 6);
        painter.setPen(colour);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Caption(i));
    };
    // Other tabs are painted from last to first so each covers the slanted end of the tab after
    // it; tabs of locked pages are green.
    for (int i = PageCount() - 1; i >= 0; --i) {
        if (i == current_) continue;
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(PageLocked(i) ? green : ButtonShadow(this));
        painter.drawPolygon(TabShape(tabRects_[i]));
        drawCaption(i, QColor(64, 64, 64));
    }
    // The current tab is painted last, over its neighbours, and its outline has no bottom line, so
    // it opens into the page.
    if (current_ < PageCount()) {
        const QPolygon shape = TabShape(tabRects_[current_]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PageLocked(current_) ? green : ButtonFace(this));
        painter.drawPolygon(shape);
        painter.setPen(Qt::black);
        painter.drawPolyline(shape);  // open at the bottom, towards the page
        drawCaption(current_, Qt::black);
    }
}

void TabStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int page = PageAt(e->position().toPoint());
    // A click outside the tabs, or on the current one, gives -1 and changes nothing.
    if (page >= 0) ShowPage(page);
}

void PageFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(WindowText(this));
    // Only the left, bottom and right sides are drawn; the top is left open.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.bottomRight(), r.topRight());
}

}  // namespace editor
