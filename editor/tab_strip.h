// The tab strip of the editor: it stacks the pages of controls into one page area, shows one page at a
// time, draws the page tabs (green while the page's group is locked) and switches pages on a click. It
// also places the dialog on the screen. PageFrame draws a page's open box under its tab.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

namespace editor {

class TabStrip : public QWidget {
  public:
    static constexpr int kMaxIds = 128;
    static constexpr int kMaxPages = 32;

    struct Page {
        int tabLabelId = 0;
        int frameId = 0;
        int lockId = 0;
        std::vector<int> controlIds;
    };

    explicit TabStrip(QWidget* parent = nullptr);

    void Init(QWidget* dialog, int previewId, int frameId, int statusId);
    void AddCommon(int id);
    void AddGroup(int id);
    void AddPage(int tabLabelId, int frameId, int lockId);
    void AddPageControl(int id);

    // Stacks every page on the first one, puts the strip above it and fits the dialog to what it holds.
    void Layout();
    // Shows the common controls, the group when it is on, and `page`; then, when `position` is given,
    // moves the dialog there (a negative coordinate centres it, one beyond the screen is pulled back).
    void ShowPage(int page, const QPoint* position = nullptr);
    QPoint GetPosition() const;

    void SetGroupShown(bool shown) { groupShown_ = shown; }
    int Current() const { return current_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const Page& PageAt(int i) const { return pages_[i]; }
    // The tab header of page i in strip coordinates.
    QRect TabRect(int i) const { return tabRects_[i]; }
    // Whether page i's lock button is latched.
    bool PageLocked(int i) const;
    // The page whose tab takes a click at `point` (strip coordinates), or -1.
    int PageAt(const QPoint& point) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

  private:
    QWidget* Control(int id) const;
    QString Caption(int i) const;
    void ComputeTabs();

    QWidget* dialog_ = nullptr;
    int previewId_ = 0, frameId_ = 0, statusId_ = 0;
    std::vector<int> commonIds_, groupIds_;
    std::vector<Page> pages_;
    std::vector<QRect> tabRects_;
    int current_ = 0;
    bool groupShown_ = true;
};

// A page's frame: the left, bottom and right sides of its rectangle in the window-text colour.
class PageFrame : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace editor
