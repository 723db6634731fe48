/*
 * Checks the direction ball inside a probe dialog that records the notices sent to it. Clicks and
 * drags map mouse points to angles, typed values clamp and finish a change, rebinding stays
 * silent, the vertical limit hides the meridian, and disabling the ball spreads to its fields and
 * labels.
 */
#include "editor/light_direction.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "editor/control_ids.h"
#include "editor/dialog_probe.h"
#include "editor/value_slider.h"

namespace editor {
namespace {

// A ball 2400 of 100 x 100 pixels (centre 50, 50; radius 44) with its angle fields and labels.
struct BallFixture : testing::Test {
    DialogProbe dialog;
    LightDirectionControl* ball = new LightDirectionControl(&dialog);
    AngleField* hField = new AngleField(&dialog);
    AngleField* vField = new AngleField(&dialog);
    QLabel* hLabel = new QLabel(QStringLiteral("Horizontal Angle"), &dialog);
    QLabel* vLabel = new QLabel(QStringLiteral("Vertical Angle"), &dialog);
    int32_t h = 30, v = 40;

    void SetUp() override {
        dialog.resize(260, 120);
        ball->setGeometry(0, 0, 100, 100);
        hField->setGeometry(150, 10, 50, 20);
        vField->setGeometry(150, 40, 50, 20);
        hLabel->setGeometry(110, 70, 100, 20);
        const std::pair<QWidget*, int> ids[] = {
            {ball, 2400}, {hField, 2404}, {vField, 2403}, {hLabel, 2401}, {vLabel, 2402}};
        for (const auto& [w, id] : ids)
            SetControlId(w, id);
        // Typed angles reach the ball with fromControl false, so each one finishes its change at
        // once.
        hField->SetAxis(0, 0, 360, [this](int32_t a) { ball->SetHorizontal(a, false); });
        vField->SetAxis(1, 0, 90, [this](int32_t a) { ball->SetVertical(a, false); });
        ball->Init(&h, &v, 0, 360, 0, 90, 2404, 2403, 2401, 2402);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        DialogProbe::Flush();
        // The setup's own notices are dropped, so every test sees only what it causes.
        dialog.received.clear();
    }
    std::vector<int> Phases() {
        DialogProbe::Flush();
        std::vector<int> phases;
        // Each notice gives its phase: 1 about to change, 2 changing, 3 finished. Clearing means
        // the next call returns only newer notices.
        for (const auto& r : dialog.received)
            phases.push_back(r.wParam);
        dialog.received.clear();
        return phases;
    }
};

TEST_F(BallFixture, AClickPointsTheLightAtTheMouse) {
    ASSERT_EQ(ball->Centre(), QPoint(50, 50));
    ASSERT_EQ(ball->Radius(), 44);
    struct Case {
        QPoint at;
        int32_t h, v;
    };
    // (50, 28) lies 22 pixels above the centre: 22 x 90 / 44 = 45, and direction 64 gives 360 x 64
    // / 256 = 90. (97, 50) is 47 pixels out, and 96 clamps to 90.
    const Case cases[] = {
        {{50, 50}, 0, 0},                          // the centre: hMin and vMin
        {{50, 28}, 90, 45},                        // straight above, half way out: a = 64
        {{28, 50}, 180, 45}, {{50, 94}, 270, 90},  // on the rim below
        {{97, 50}, 0, 90},                         // beyond the rim: vMax
    };
    for (const Case& c : cases) {
        // Values no case expects, so every click changes both angles and yields exactly two
        // changing notices between press and release.
        h = 123, v = 7;
        QTest::mouseClick(ball, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(h, c.h) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(v, c.v) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(hField->text(), QString::number(c.h));
        EXPECT_EQ(Phases(), (std::vector<int>{1, 2, 2, 3}));
    }
}

TEST_F(BallFixture, ADragTakesPointsOutsideButAPressOutsideDoesNothing) {
    ball->Track(50, 50, 1);
    ball->Track(300, 50, 2);  // far outside, still inside the gesture
    ball->Track(300, 50, 3);
    // (300, 50) lies straight right, giving h 0, and 250 pixels out clamps v to 90.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 90);
    Phases();
    // A press left of the widget is refused before any notice or change.
    ball->Track(-5, 50, 1);
    EXPECT_EQ(v, 90);
    EXPECT_TRUE(Phases().empty());
}

TEST_F(BallFixture, TypedAnglesAreClampedAndFinishTheChange) {
    hField->setFocus();
    QApplication::processEvents();
    Phases();
    QTest::keyClicks(hField, "400");
    EXPECT_EQ(h, 360);
    const std::vector<int> phases = Phases();
    ASSERT_FALSE(phases.empty());
    // However many notices the typing causes, the last one finishes the change.
    EXPECT_EQ(phases.back(), 3);
    // Leaving the field puts its text in range too.
    vField->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(hField->text(), QStringLiteral("360"));
}

TEST_F(BallFixture, RebindingMovesTheMarkerWithoutNotice) {
    const QPoint before = ball->Marker();
    int32_t h2 = 200, v2 = 80;
    ball->Rebind(&h2, &v2);
    EXPECT_NE(ball->Marker(), before);
    EXPECT_EQ(hField->text(), QStringLiteral("200"));
    EXPECT_EQ(vField->text(), QStringLiteral("80"));
    EXPECT_TRUE(Phases().empty());
}

TEST_F(BallFixture, AtTheZenithLimitTheMarkerSitsOnTheRimWithoutMeridian) {
    h = 0, v = 90;
    ball->Refresh();
    EXPECT_FALSE(ball->DrawsMeridian());
    // v 90 at radius 44 puts the marker 44 pixels right of (50, 50).
    EXPECT_EQ(ball->Marker(), QPoint(94, 50));
    v = 45;
    // No Refresh is needed, because DrawsMeridian reads the bound value directly.
    EXPECT_TRUE(ball->DrawsMeridian());
}

TEST_F(BallFixture, DisabledItDrawsNoDiscAndTakesItsFieldsAlong) {
    const QImage enabled = ball->grab().toImage();
    ball->setEnabled(false);
    EXPECT_FALSE(hField->isEnabled());
    EXPECT_FALSE(vField->isEnabled());
    EXPECT_FALSE(hLabel->isEnabled());
    const QImage disabled = ball->grab().toImage();
    // A point inside the disc, off the cross and the marker's line.
    const QPoint inside(35, 70);
    EXPECT_EQ(enabled.pixelColor(inside), QColor(Qt::white));
    // While disabled the disc is not painted, so this point shows the widget's background.
    EXPECT_NE(disabled.pixelColor(inside), QColor(Qt::white));
    ball->setEnabled(true);
    EXPECT_TRUE(vLabel->isEnabled());
}

}  // namespace
}  // namespace editor
