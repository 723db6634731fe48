/*
 * Drives a shown AboutBox with synthetic mouse events. The fixture swaps the opener for one that
 * records targets into opened, so no desktop program starts, and it waits until the window is
 * exposed before any event is sent. The tests rely on hot spot 0 being the help page and on (5, 5)
 * lying outside every spot.
 */
#include "editor/about_box.h"

#include <gtest/gtest.h>

#include <QTest>

namespace editor {
namespace {

struct AboutFixture : testing::Test {
    AboutBox box{QStringLiteral("/opt/x/Shader.html"), QStringLiteral("/opt/x/Style")};
    QStringList opened;
    void SetUp() override {
        box.SetOpener([this](const QString& target) { opened << target; });
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
};

TEST_F(AboutFixture, AHotSpotLightsWhileThePointerIsOverIt) {
    ASSERT_EQ(box.HotSpots().size(), 2u);
    QTest::mouseMove(&box, box.HotSpots()[1].rect.center());
    EXPECT_EQ(box.Highlighted(), 1);
    QTest::mouseMove(&box, box.HotSpots()[0].rect.center());
    EXPECT_EQ(box.Highlighted(), 0);
    QTest::mouseMove(&box, QPoint(5, 5));
    EXPECT_EQ(box.Highlighted(), -1);
}

TEST_F(AboutFixture, AClickOnAHotSpotOpensItsTargetAndCloses) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.HotSpots()[0].rect.center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("/opt/x/Shader.html")});
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutFixture, AClickElsewhereJustCloses) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
}  // namespace editor
