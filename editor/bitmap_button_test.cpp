#include "editor/bitmap_button.h"

#include <gtest/gtest.h>

#include <QTest>

#include "editor/glyphs.h"
#include "editor/system_colours.h"

namespace editor {
namespace {

struct ButtonFixture : testing::Test {
    QWidget dialog;
    BitmapButton* button = new BitmapButton(&dialog);
    BitmapButton* other = new BitmapButton(&dialog);

    void SetUp() override {
        dialog.resize(100, 40);
        button->setGeometry(5, 5, 21, 21);
        other->setGeometry(50, 5, 21, 21);
        button->SetGlyph(kGlyphLock);
        other->SetGlyph(kGlyphHelp);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        button->grab();  // the first paint builds the images
    }
    // Blue, green, red of an image pixel, x and y from the top left.
    static QColor At(IMAGE& image, int x, int y) {
        const uint8_t* p = image.Pixel(image.Height() - 1 - y, x);
        return QColor(p[2], p[1], p[0]);
    }
};

TEST_F(ButtonFixture, ImagesTintTheGlyphWithTheSystemColours) {
    ASSERT_TRUE(button->Built());
    const QColor f = ButtonFace(button), t = WindowText(button), a = ActiveCaption(button);
    // The glyph (15 x 15) is centred in 21 x 21: offset 3. Its pixel (2, 6) is black, (0, 0) white.
    EXPECT_EQ(At(button->NormalImage(), 3 + 2, 3 + 6), t);
    EXPECT_EQ(At(button->HighlightImage(), 3 + 2, 3 + 6), a);
    auto half = [&](int from, int to) { return from + (to - from) * 128 / 256; };
    EXPECT_EQ(At(button->DisabledImage(), 3 + 2, 3 + 6),
              QColor(half(f.red(), t.red()), half(f.green(), t.green()), half(f.blue(), t.blue())));
    for (IMAGE* image : {&button->NormalImage(), &button->HighlightImage(), &button->DisabledImage()}) {
        EXPECT_EQ(At(*image, 3, 3), f);    // white glyph pixels keep the face
        EXPECT_EQ(At(*image, 20, 20), f);  // outside the glyph
    }
}

TEST_F(ButtonFixture, LooksFollowLatchFocusAndEnabledState) {
    other->setFocus();
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookNormal);
    button->SetChecked(true);
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookHighlight);
    // The pointer coming over takes the focus; a latched button keeps its look when it goes away.
    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_TRUE(button->hasFocus());
    QTest::mouseMove(other, QPoint(10, 10));
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookHighlight);
    button->SetChecked(false);
    button->setFocus();
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookFocus);
    button->setEnabled(false);
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookDisabled);
}

// Motion's button is released while it has the focus (it was just clicked): the whole redraw shows it
// plain, not framed as if it were still latched; the frame comes back when the focus comes back.
TEST_F(ButtonFixture, AButtonReleasedFromItsLatchWhileFocusedLooksPlain) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookFocus) << "clicked: released and framed";
    button->SetChecked(true);
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookHighlight);
    button->SetChecked(false);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookNormal);
    other->setFocus();
    button->setFocus();
    EXPECT_EQ(button->CurrentLook(), BitmapButton::kLookFocus);
}

TEST_F(ButtonFixture, ChangedSystemColoursDoNotRetintBuiltImages) {
    const QColor before = At(button->NormalImage(), 3 + 2, 3 + 6);
    QPalette red = button->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    button->setPalette(red);
    button->grab();
    EXPECT_EQ(At(button->NormalImage(), 3 + 2, 3 + 6), before);
}

TEST(Glyphs, EveryButtonGlyphIsRegisteredAt15By15) {
    RegisterGlyphs();
    for (int id : {1100, 1101, 1102, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1112}) {
        IMAGE glyph;
        ASSERT_TRUE(glyph.LoadBitmapResource(id)) << id;
        EXPECT_EQ(glyph.Width(), 15);
        EXPECT_EQ(glyph.Height(), 15);
        EXPECT_EQ(glyph.Depth(), 8);
    }
}

}  // namespace
}  // namespace editor
