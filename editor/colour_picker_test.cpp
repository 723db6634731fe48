/*
 * Exercises the colour picker inside a DialogProbe: a swatch and three 200 x 15 colour sliders,
 * each linked to a value field, are bound to six local ints. Mode sets the mode and then calls
 * Show, as the dialog's Refresh does. ClickRightEnd clicks a slider at the end of its track and
 * flushes posted messages before anything is checked. The tests trace values through the engine's
 * conversion and check that switching modes writes nothing. They also check that disabling spreads
 * from the swatch, and what the hue and saturation ramps hold.
 */
#include "editor/colour_picker.h"

#include <gtest/gtest.h>

#include <QTest>

#include "editor/control_ids.h"
#include "editor/dialog_probe.h"

namespace editor {
namespace {

// A swatch 2101 with its sliders 2105 .. 2107 (200 x 15 pixels) and fields 2108 .. 2110.
struct PickerFixture : testing::Test {
    DialogProbe dialog;
    ColorSwatch* swatch = new ColorSwatch(&dialog);
    std::array<ColorSlider*, 3> sliders{};
    std::array<ValueField*, 3> fields{};
    // All six start at 0; tests set them before Mode, because Show and Sync read them.
    int32_t hue = 0, saturation = 0, value = 0, red = 0, green = 0, blue = 0;

    void SetUp() override {
        dialog.resize(320, 80);
        swatch->setGeometry(5, 5, 30, 60);
        SetControlId(swatch, 2101);
        for (int i = 0; i < 3; ++i) {
            sliders[i] = new ColorSlider(swatch, &dialog);
            sliders[i]->setGeometry(40, 5 + i * 20, 200, 15);
            SetControlId(sliders[i], 2105 + i);
            fields[i] = new ValueField(&dialog);
            fields[i]->setGeometry(250, 3 + i * 20, 50, 18);
            SetControlId(fields[i], 2108 + i);
            fields[i]->SetSlider(sliders[i]);
        }
        // The swatch stays at mode -1 until a test calls Mode.
        swatch->Init(&hue, &saturation, &value, &red, &green, &blue, sliders, {2108, 2109, 2110});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void Mode(int mode) {
        swatch->SetMode(mode);
        swatch->Show();
    }
    // A click on the right end of a slider's track sets its maximum.
    void ClickRightEnd(int i) {
        ColorSlider* s = sliders[i];
        // The click lands at TrackRight, halfway down, where the slider takes its maximum.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->TrackRight(), s->height() / 2));
        // Flush delivers the messages the click posted, so the probe has them before the checks.
        DialogProbe::Flush();
    }
};

TEST_F(PickerFixture, EditingRedToFullGivesPureRedInTheOtherForm) {
    Mode(ColorSwatch::kModeRgb);
    ClickRightEnd(0);
    EXPECT_EQ(red, 255);
    EXPECT_EQ(fields[0]->text(), QStringLiteral("255"));
    // Sync scales engine saturation and value of 255 by 100 / 255, giving the stored 100 for each.
    EXPECT_EQ((std::array{hue, saturation, value}), (std::array{0, 100, 100}));
    // Point (15, 30) lies inside the 30 x 60 swatch, away from its sunken edge.
    EXPECT_EQ(swatch->grab().toImage().pixelColor(15, 30), QColor(255, 0, 0));
}

TEST_F(PickerFixture, EditingHueSetsRedGreenBlueThroughTheEngineConversion) {
    // These are set before the mode switch, so the working HSV already has saturation and value
    // 255 when the hue is typed.
    saturation = 100, value = 100;
    Mode(ColorSwatch::kModeHsv);
    EXPECT_EQ(sliders[0]->MaxValue(), 359);
    EXPECT_EQ(sliders[1]->MaxValue(), 100);
    // A typed hue of 120: engine hue 120 x 251 / 359 = 83, one step short of pure green.
    EXPECT_TRUE(sliders[0]->SetValue(120, false));
    // Engine hue 83 lands just short of green, so red keeps a small share.
    EXPECT_EQ((std::array{red, green, blue}), (std::array{6, 255, 0}));
}

TEST_F(PickerFixture, SwitchingModesBackAndForthMovesNoValue) {
    hue = 200, saturation = 40, value = 70, red = 1, green = 2, blue = 3;  // on purpose out of line
    Mode(ColorSwatch::kModeHsv);
    // Two clicks go to RGB and back to HSV. SetMode only rebinds, so the out-of-line values
    // survive.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(swatch->Mode(), ColorSwatch::kModeHsv);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(swatch->Mode(), ColorSwatch::kModeRgb);
    EXPECT_EQ(sliders[2]->MaxValue(), 255);
    // Field 0 shows red, filled in when Setup refreshed the slider with its value shown.
    EXPECT_EQ(fields[0]->text(), QStringLiteral("1"));
    EXPECT_EQ((std::array{hue, saturation, value, red, green, blue}), (std::array{200, 40, 70, 1, 2, 3}));
}

TEST_F(PickerFixture, DisablingTheSwatchTakesSlidersAndFieldsAlong) {
    Mode(ColorSwatch::kModeRgb);
    // Only the swatch is disabled; the sliders and fields are expected to follow it.
    swatch->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sliders[i]->isEnabled());
        EXPECT_FALSE(fields[i]->isEnabled());
    }
    swatch->setEnabled(true);
    EXPECT_TRUE(fields[2]->isEnabled());
}

TEST_F(PickerFixture, TheHueRampRunsOnceRoundTheCircleAtFullStrength) {
    Mode(ColorSwatch::kModeHsv);
    const QImage& ramp = sliders[0]->Ramp();
    const int W = ramp.width();
    ASSERT_EQ(W, sliders[0]->RampRect().width());
    // Column 0 is hue 0, which is pure red at full saturation and value.
    EXPECT_EQ(QColor(ramp.pixel(0, 0)), QColor(255, 0, 0));
    const auto strongest = [&ramp](int x) {
        const QColor c(ramp.pixel(x, 0));
        // The channel at 255 tells which third of the circle a column lies in: red, green or blue.
        return c.red() == 255 ? 0 : c.green() == 255 ? 1 : 2;
    };
    // Column W / 3 gives a hue near 84, in green's third; 2W / 3 gives about 168, in blue's.
    EXPECT_EQ(strongest(W / 3), 1);
    EXPECT_EQ(strongest(W * 2 / 3), 2);
    EXPECT_EQ(strongest(W - 1), 0);
    EXPECT_GT(QColor(ramp.pixel(W - 1, 0)).blue(), 0);  // just short of closing the circle
    // Saturation's ramp runs from grey to the full colour of the present hue and value.
    red = 0, green = 0, blue = 0;
    hue = 0, saturation = 100, value = 100;
    // Sync with no source converts from HSV, the mode set above, and writes red, green and blue.
    // The ramps are then rebuilt from hue 0 with saturation and value 255.
    swatch->Sync(true);
    const QImage& saturationRamp = sliders[1]->Ramp();
    // Saturation 0 at full value gives white, the grey at the left end.
    EXPECT_EQ(QColor(saturationRamp.pixel(0, 0)), QColor(255, 255, 255));
    const QColor full(saturationRamp.pixel(saturationRamp.width() - 1, 0));
    EXPECT_EQ(full.red(), 255);
    EXPECT_LE(full.green(), 1);  // the last column is one step short of full saturation
}

}  // namespace
}  // namespace editor
