/*
 * Tests ValueSlider and its fields on a DialogProbe, which collects the change notices the
 * controls send or post and, as the tests use it, the watched integer's value when each arrives.
 * The fixture binds a slider to a local integer, with a field and a label as companions. Bind
 * empties the probe afterwards so a test sees only what follows. The tests cover clamping, typing
 * and focus rules, drag notices, the track arithmetic, enabling, linking, rebinding, and the Shape
 * and angle fields' own text ranges.
 */
#include "editor/value_slider.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "editor/control_ids.h"
#include "editor/dialog_probe.h"

namespace editor {
namespace {

// A slider 2222 of 100 x 10 pixels with field 2223 and label 2221 on a probe dialog.
struct SliderFixture : testing::Test {
    DialogProbe dialog;
    ValueSlider* slider = new ValueSlider(&dialog);
    ValueField* field = new ValueField(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);  // somewhere for the focus to go
    QLabel* label = new QLabel(QStringLiteral("x"), &dialog);
    int32_t value = 0;

    void SetUp() override {
        dialog.resize(300, 100);
        slider->setGeometry(10, 10, 100, 10);
        field->setGeometry(120, 5, 50, 20);
        other->setGeometry(180, 5, 50, 20);
        SetControlId(slider, 2222);
        SetControlId(field, 2223);
        SetControlId(label, 2221);
        field->SetSlider(slider);
        // The probe reads this integer as each notice arrives, which gives valueThen.
        dialog.watched = &value;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void Bind(int32_t v, int32_t lo, int32_t hi) {
        value = v;
        slider->Init(&value, lo, hi, 2223, 2221, 0);
        // Init posts nothing, but Flush and clear drop anything pending, so each step starts from
        // an empty list.
        DialogProbe::Flush();
        dialog.received.clear();
    }
    void Type(const char* keys) {
        field->setFocus();
        // Processing events lets the focus-in notice go out before the first key.
        QApplication::processEvents();
        QTest::keyClicks(field, keys);
        DialogProbe::Flush();
    }
    void LeaveField() {
        // Moving the focus away is what makes the field fit its text to the range.
        other->setFocus();
        QApplication::processEvents();
    }
};

TEST_F(SliderFixture, InitClampsTheBoundValueAndShowsItSigned) {
    Bind(-500, -100, 100);
    EXPECT_EQ(value, -100);
    // QString::number keeps the sign.
    EXPECT_EQ(field->text(), QStringLiteral("-100"));
}

TEST_F(SliderFixture, TypingSetsTheValueAtOnceAndLeavingPutsTheTextInRange) {
    struct Case {
        const char* typed;
        int32_t lo, hi;
        int32_t value;
        const char* textWhileTyping;
        const char* textAfterLeaving;
    };
    const Case cases[] = {
        {"-5", -100, 100, -5, "-5", "-5"},
        {"150", -100, 100, 100, "150", "100"},
        {"-300", -100, 100, -100, "-300", "-100"},
        {"4a2", 0, 100, 42, "42", "42"},  // letters are discarded
        {"", 1, 100, 1, "", "0"},         // an emptied field shows 0; the value stays inside the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // In the lo 1 case the value starts at 50, so the emptied field visibly moves it to the
        // minimum; in the other cases it starts at 0.
        Bind(c.lo == 1 ? 50 : 0, c.lo, c.hi);
        field->setFocus();
        field->clear();
        // Backspace on an empty field changes no text, but its release reads the text as 0, which
        // the slider clamps to lo.
        QTest::keyClick(field, Qt::Key_Backspace);  // a key release with the field empty
        if (*c.typed) Type(c.typed);
        DialogProbe::Flush();
        EXPECT_EQ(value, c.value);
        // While typing, the text keeps what was typed, such as 150 while the value is already 100;
        // leaving then replaces text outside the range.
        EXPECT_EQ(field->text(), QString::fromLatin1(c.textWhileTyping));
        LeaveField();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.textAfterLeaving));
    }
}

TEST_F(SliderFixture, FieldFocusAnnouncesTheChangeAndEveryKeyFinishesIt) {
    Bind(0, 0, 100);
    // The focus is taken away first so that the Type below produces a fresh focus-in.
    LeaveField();
    DialogProbe::Flush();
    dialog.received.clear();
    Type("7");
    // One key gives phase 1 from the field on focus-in, then the changing and finished notices
    // from the slider on its release.
    ASSERT_GE(dialog.received.size(), 3u);
    EXPECT_EQ(dialog.received[0].wParam, kPhaseAboutToChange);
    EXPECT_EQ(dialog.received[0].lParam, 2223);  // the field announces itself
    EXPECT_EQ(dialog.received[1].wParam, kPhaseChanging);
    EXPECT_EQ(dialog.received[2].wParam, kPhaseFinished);
    EXPECT_EQ(dialog.received[2].lParam, 2222);
}

TEST_F(SliderFixture, ADragSendsPhaseOneBeforeTheValueChangesAndEndsWithPhaseThree) {
    Bind(50, 0, 100);
    const int left = slider->TrackLeft();
    // x 30 on the track 10 .. 90 maps to 25; the press is inside the slider, so a gesture starts.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(left + 20, 5));
    // Phase 1 was delivered at once, while the old value still stood.
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0].wParam, kPhaseAboutToChange);
    EXPECT_EQ(dialog.received[0].valueThen, 50);
    // Outside the slider, but the drag is running: 100 * -50 / 80 = -62, clamped to 0.
    QTest::mouseMove(slider, QPoint(-40, 5));  // left of the track
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-40, 5));
    DialogProbe::Flush();
    EXPECT_EQ(value, 0);
    // A drag rewrites the field.
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    ASSERT_FALSE(dialog.received.empty());
    EXPECT_EQ(dialog.received.back().wParam, kPhaseFinished);
    for (const auto& r : dialog.received)
        EXPECT_EQ(r.message, kMessageChange);
}

TEST_F(SliderFixture, TheThumbFollowsTheTrackArithmetic) {
    // A 100 x 10 slider: the thumb is 10 wide, the track runs from 10 to 90 (80 pixels) for -100 .. 100.
    // Both ways the division truncates: x 43 gives 200 * 33 / 80 = 82.5 -> 82 - 100 = -18, and -18 is
    // drawn at 82 * 80 / 200 = 32.8 -> 32 + 10 = 42.
    Bind(0, -100, 100);
    ASSERT_EQ(slider->TrackLeft(), 10);
    ASSERT_EQ(slider->TrackRight(), 90);
    struct Case {
        int x;
        int32_t value;
        int thumb;
    };
    // x 70 gives 200 * 60 / 80 = 150 -> 50, drawn at 60 + 10 = 70; x 89 gives 197 -> 97, drawn at
    // 78.8 -> 78 + 10 = 88; the ends of the track give the ends of the range.
    const Case cases[] = {{70, 50, 70}, {43, -18, 42}, {89, 97, 88}, {10, -100, 10}, {90, 100, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        slider->Track(c.x, 5, kPhaseAboutToChange);
        // The finish repeats the same x, so SetValue sees no change and only phase 3 is added.
        slider->Track(c.x, 5, kPhaseFinished);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(slider->ThumbX(), c.thumb);
    }
}

TEST_F(SliderFixture, APressOutsideTheFrameOrAnUnchangedValueTellsNothing) {
    Bind(30, 0, 100);
    // y 50 lies below the 10-high slider, so the press is refused.
    slider->Track(5, 50, kPhaseAboutToChange);  // below the slider
    // With no gesture running, this point outside is refused as well.
    slider->Track(5, 50, kPhaseChanging);       // no gesture runs
    // 30 is already stored.
    EXPECT_FALSE(slider->SetValue(30, false));
    DialogProbe::Flush();
    EXPECT_TRUE(dialog.received.empty());
    EXPECT_EQ(value, 30);
}

TEST_F(SliderFixture, DisablingTakesTheFieldAndLabelAlong) {
    Bind(30, 0, 100);
    slider->setEnabled(false);
    // The field and the label are the ids given to Init as field and label.
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    slider->setEnabled(true);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(label->isEnabled());
}

TEST_F(SliderFixture, ALinkedControlHearsEveryChange) {
    DialogProbe* profile = new DialogProbe;
    profile->setParent(&dialog);
    SetControlId(profile, 2000);
    value = 10;
    // Linked id 2000 names the profile probe; no label is given.
    slider->Init(&value, 0, 100, 2223, 0, 2000);
    slider->SetValue(20, true);
    DialogProbe::Flush();
    ASSERT_EQ(profile->received.size(), 1u);
    // For a change from the slider, the linked control gets only the changing notice, carrying the
    // slider's id.
    EXPECT_EQ(profile->received[0].wParam, kPhaseChanging);
    EXPECT_EQ(profile->received[0].lParam, 2222);
}

TEST_F(SliderFixture, RebindShowsAnotherChannelWithoutNotice) {
    Bind(10, 0, 100);
    int32_t other = 77;
    slider->Rebind(&other);
    DialogProbe::Flush();
    // Refresh shows the new integer in the field.
    EXPECT_EQ(field->text(), QStringLiteral("77"));
    EXPECT_TRUE(dialog.received.empty());
}

TEST_F(SliderFixture, ShapeAndAngleFieldsKeepTheirOwnTextRanges) {
    // A Shape field corrects to 0 .. 100 whatever the slider's range and redraws the profile per key.
    auto* shape = new ShapeValueField(&dialog);
    SetControlId(shape, 2005);
    int refreshes = 0;
    shape->SetProfileRefresh([&] { ++refreshes; });
    shape->SetSlider(slider);
    shape->show();
    value = 50;
    // The Shape field is the slider's field, and the slider's range starts at 1.
    slider->Init(&value, 1, 100, 2005, 0, 0);
    shape->setFocus();
    shape->clear();
    QTest::keyClicks(shape, "0");
    // The slider clamps 0 to 1, and the profile refresh runs once for the single release.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(refreshes, 1);
    QTest::keyClicks(shape, "00");  // 000: still 0 .. 100 for the text
    LeaveField();
    // 000 reads 0, which is inside the field's 0 .. 100, so it stays even though the slider cannot
    // hold 0.
    EXPECT_EQ(shape->text(), QStringLiteral("000"));
    shape->setFocus();
    QTest::keyClicks(shape, "7");  // 0007 = 7
    // setText produces no key release, so 250 is fixed to 100 only on leaving.
    shape->setText(QStringLiteral("250"));
    LeaveField();
    EXPECT_EQ(shape->text(), QStringLiteral("100"));

    auto* angle = new AngleField(&dialog);
    int32_t set = -1;
    // This angle field has no slider, so its focus notice goes to its window.
    angle->SetAxis(0, 0, 360, [&](int32_t v) { set = v; });
    angle->show();
    angle->setFocus();
    QTest::keyClicks(angle, "400");
    EXPECT_EQ(set, 400);  // the direction control clamps it
    LeaveField();
    // Leaving clamps the text to the axis range 0 .. 360.
    EXPECT_EQ(angle->text(), QStringLiteral("360"));
}

}  // namespace
}  // namespace editor
