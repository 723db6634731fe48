/*
 * Exercises TabStrip on a dialog laid out like the editor's: five pages side by side, each with a
 * hidden tab label, a PageFrame, a lock BitmapButton and one control, plus one common control.
 * SetUp registers them in order, calls Layout and then ShowPage(0), and waits until the window is
 * exposed, because visibility checks and grabs need a shown window. The tests check stacking,
 * which controls show, how clicks pick tabs, where saved positions put the dialog, and the colour
 * of a locked tab.
 */
#include "editor/tab_strip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "editor/bitmap_button.h"
#include "editor/control_ids.h"

namespace editor {
namespace {

// Five pages laid side by side as the template has them, each a frame, a lock and one control.
struct StripFixture : testing::Test {
    QWidget dialog;
    TabStrip* strip = new TabStrip(&dialog);
    const char* captions[5] = {" Shape", " Material", " Texture", " Environment", " Lighting"};

    // Parents, numbers and places a control in one step and returns it, so the caller can chain a
    // call such as hide.
    QWidget* Add(QWidget* w, int id, QRect geometry) {
        w->setParent(&dialog);
        SetControlId(w, id);
        w->setGeometry(geometry);
        return w;
    }
    void SetUp() override {
        SetControlId(strip, 1502);
        Add(new QLabel(QStringLiteral("ok")), 1, QRect(10, 250, 60, 20));
        strip->Init(&dialog, 1300, 1500, 1501);
        strip->AddCommon(1);
        for (int i = 0; i < 5; ++i) {
            // Pages start 220 pixels apart, at x 10, 230, 450, 670 and 890, so any stacking shows
            // up as a change of position.
            const int x = 10 + i * 220;
            // The tab label stays hidden; only the tabs the strip paints are seen.
            Add(new QLabel(QString::fromLatin1(captions[i])), 1508 + i, QRect(x, 0, 60, 12))->hide();
            Add(new PageFrame, 1503 + i, QRect(x, 40, 200, 200));
            Add(new BitmapButton, 1600 + i, QRect(x + 170, 45, 20, 20));
            Add(new QLabel(QStringLiteral("control")), 2000 + i, QRect(x + 20, 60, 80, 20));
            strip->AddPage(1508 + i, 1503 + i, 1600 + i);
            strip->AddPageControl(2000 + i);
        }
        // Layout has to come before ShowPage, because it stacks the pages that ShowPage then shows
        // or hides.
        strip->Layout();
        strip->ShowPage(0);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // isVisible is true only when the dialog and every parent are shown, which SetUp makes sure
    // of.
    bool Shown(int id) { return FindControl(&dialog, id)->isVisible(); }
    // A point six pixels in from the tab's left edge at mid height, where a click is expected to
    // belong to that tab.
    QPoint Inside(int page) {
        const QRect r = strip->TabRect(page);
        return QPoint(r.left() + 6, r.center().y());
    }
};

TEST_F(StripFixture, PagesAreStackedAndOnlyTheCurrentOneShows) {
    for (int i = 1; i < 5; ++i) {
        // After Layout, each page's frame and control sit where page 0's do.
        EXPECT_EQ(FindControl(&dialog, 1503 + i)->pos(), FindControl(&dialog, 1503)->pos());
        EXPECT_EQ(FindControl(&dialog, 2000 + i)->pos(), FindControl(&dialog, 2000)->pos());
    }
    strip->ShowPage(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Shown(1503 + i), i == 2);
        EXPECT_EQ(Shown(2000 + i), i == 2);
        EXPECT_EQ(Shown(1600 + i), i == 2);
    }
    // The common control stays shown whichever page is current.
    EXPECT_TRUE(Shown(1));
}

TEST_F(StripFixture, ClicksOnTabsSwitchPagesButNotOnTheCurrentOneOrPastTheSlant) {
    // A click on the current tab does nothing: showing the page again would show this control again.
    FindControl(&dialog, 2000)->hide();
    QTest::mouseClick(strip, Qt::LeftButton, {}, Inside(0));
    EXPECT_EQ(strip->Current(), 0);
    EXPECT_FALSE(Shown(2000)) << "the current page was shown again";
    // Tab 3 becomes current and its control shows.
    QTest::mouseClick(strip, Qt::LeftButton, {}, Inside(3));
    EXPECT_EQ(strip->Current(), 3);
    EXPECT_TRUE(Shown(2003));
    // Only the left button switches pages.
    QTest::mouseClick(strip, Qt::RightButton, {}, Inside(1));
    EXPECT_EQ(strip->Current(), 3);
    // Right of tab 1's slanted edge, at its top: the point lies only in tab 1's rectangle, so nothing.
    const QRect r = strip->TabRect(1);
    const QPoint pastSlant(r.left() + r.width() - 3, r.top() + 1);
    ASSERT_TRUE(r.contains(pastSlant));
    // Tab 2's rectangle may reach under that corner, and then the click is tab 2's; otherwise it
    // belongs to no tab.
    EXPECT_EQ(strip->PageAt(pastSlant), strip->TabRect(2).contains(pastSlant) ? 2 : -1);
}

TEST_F(StripFixture, SavedPositionsAreCentredOrPulledBackOntoTheScreen) {
    const QRect area = dialog.screen()->availableGeometry();
    const QSize size = dialog.frameGeometry().size();
    // Negative coordinates ask for centring: horizontally that is the area's left plus half the
    // spare width.
    const QPoint centre(-1, -1);
    strip->ShowPage(0, &centre);
    EXPECT_EQ(strip->GetPosition().x(), area.left() + (area.width() - size.width()) / 2);
    const QPoint beyond(area.right() + 500, 10);
    strip->ShowPage(0, &beyond);
    // QRect::right is left + width - 1, so x + width equals area.right() + 1 exactly when the
    // frame is flush with the area's right edge; y 10 is already on screen and is kept.
    EXPECT_EQ(strip->GetPosition().x() + size.width(), area.right() + 1);
    EXPECT_EQ(strip->GetPosition().y(), 10);
}

TEST_F(StripFixture, ALockedPageHasAGreenTabWhetherCurrentOrNot) {
    // Latch page 2's lock, then look at its tab once while page 0 is current and once while page 2
    // is.
    static_cast<BitmapButton*>(FindControl(&dialog, 1602))->SetChecked(true);
    for (int current : {0, 2}) {
        strip->ShowPage(current);
        const QImage strip_image = strip->grab().toImage();
        const QRect r = strip->TabRect(2);
        // A pixel just inside the tab's top-left corner, on the tab's fill.
        const QColor c = strip_image.pixelColor(r.left() + 5, r.top() + 3);
        EXPECT_EQ(c.rgb(), QColor(0, 200, 0).rgb()) << "current page " << current;
    }
}

}  // namespace
}  // namespace editor
