/*
 * Tests the bevel profile view on a 120 x 80 widget bound to the fixture's own integers. Each test
 * changes those integers and then recomputes, through Curve() or a posted change notice, so it
 * exercises the same pointer binding the Shape page uses.
 */
#include "editor/bevel_profile_view.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "editor/dialog_messages.h"

namespace editor {
namespace {

// A view of 120 x 80 pixels bound to its own Shape values.
struct ProfileFixture : testing::Test {
    BevelProfileView view;
    // Position 50, power 100 and full length and height give two quarter circles meeting at 0.5;
    // base 0 hides the melt line.
    int32_t length = 100, height = 100, base = 0, pos = 50, pow = 100, reverse = 0;

    void SetUp() override {
        view.resize(120, 80);
        // Unbound slots take the view's defaults; all factors are 1, so a value of 100 means 1.0.
        view.Init(8, {nullptr, &pos, nullptr, nullptr, &pow, nullptr, &length, &height, &base}, &reverse,
                  {1, 1, 1, 1, 1, 1, 1, 1, 1});
    }
    const std::array<uint8_t, 256>& Curve() {
        view.Recompute();
        return view.Curve();
    }
};

TEST_F(ProfileFixture, TheFullBevelIsTwoQuarterCirclesMeetingAtThePosition) {
    const auto& c = Curve();
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[64], 17);  // trunc((0.5 - sqrt(0.5^2 - (64/255)^2)) * 255)
    EXPECT_EQ(c[127], 127);
    EXPECT_EQ(c[255], 255);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
}

TEST_F(ProfileFixture, NoPowerGivesTheDiagonalWhateverThePosition) {
    pow = 0;
    for (int32_t p : {0, 30, 100}) {
        pos = p;
        const auto& c = Curve();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(c[i], i) << "position " << p << " entry " << i;
    }
}

TEST_F(ProfileFixture, ReverseMirrorsBeforeTheLengthCapAndTheHeightScale) {
    pos = 30;
    // A copy, since the reference returned by Curve() is overwritten by the next Recompute.
    const std::array<uint8_t, 256> plain = Curve();
    reverse = 1;
    length = 50;
    height = 50;
    const auto& c = Curve();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(c[i], static_cast<int>(std::min(255 - plain[i], 127) * 0.5)) << i;
    reverse = 0;
    // Unmirrored, the cap and the halving leave 127 * 0.5 = 63.
    EXPECT_EQ(*std::max_element(Curve().begin(), Curve().end()), 63);
    height = 100;
    EXPECT_EQ(*std::max_element(Curve().begin(), Curve().end()), 127);  // Length 50 caps at 127
}

TEST_F(ProfileFixture, TheMeltPositionIsARedLineOnlyWhenSet) {
    view.Recompute();
    EXPECT_EQ(view.BaseLineX(), -1);
    base = 50;
    const QRect inner = view.Inner();
    const int x = inner.left() + (inner.width() - 1) / 2;
    EXPECT_EQ(view.BaseLineX(), x);
    const QImage picture = view.grab().toImage();
    // The red line covers the whole inner height at its column.
    EXPECT_EQ(picture.pixelColor(x, inner.top() + 2), QColor(220, 0, 0));
    // Left of the line: white above the curve, grey below it.
    EXPECT_EQ(picture.pixelColor(inner.left() + 2, inner.top() + 2), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(inner.right() - 2, inner.bottom() - 1), QColor(128, 128, 128));
}

TEST_F(ProfileFixture, AChangeNoticeRecomputes) {
    view.Recompute();
    pow = 0;
    // Power 0 makes entry 64 equal 64 only if this posted notice made the view recompute.
    QCoreApplication::postEvent(&view, new DialogMessage(kMessageChange, kPhaseChanging, 2017));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.Curve()[64], 64);
}

}  // namespace
}  // namespace editor
