/*
 * Tests the Qt message box service and the control id helpers. AnswerNextBox sets a zero-delay
 * timer that fires inside the modal loop of the next box, records its text and default button,
 * then answers it. The answer ShowMessage returns is compared with the expected one. The
 * ControlIds test checks that a tooltip comes from the string with the control's id, and that an
 * id with no such string leaves the tooltip empty.
 */
#include "platform/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "editor/control_ids.h"

namespace {

// Answers the next message box by pressing `button` (or Escape when it is NoButton) once it shows.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text, QMessageBox::StandardButton* def) {
    // A zero timer fires only once an event loop spins, here the loop ShowMessage enters, so the
    // search runs while the box is showing.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *text = box->text();
                *def =
                    box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
                // reject() acts as Escape or the close box would.
                if (button == QMessageBox::NoButton)
                    box->reject();
                else
                    box->button(button)->click();
            }
    });
}

TEST(QtMessageBoxes, ShowTheTextWithTheAskedDefaultAndReportTheButtonPressed) {
    platform::QtUi ui;
    QString text;
    QMessageBox::StandardButton def{};
    AnswerNextBox(QMessageBox::Yes, &text, &def);
    EXPECT_EQ(ui.ShowMessage({"Do it?", "Sheenova-Shader", platform::Buttons::YesNo,
                              platform::Icon::Exclamation, platform::Answer::No}),
              platform::Answer::Yes);
    EXPECT_EQ(text, QStringLiteral("Do it?"));
    // The asked default, Answer::No, becomes the box's default button.
    EXPECT_EQ(def, QMessageBox::No);
    // Closing a Retry / Cancel box without a button is Cancel, as the diagnostic box needs.
    AnswerNextBox(QMessageBox::NoButton, &text, &def);
    EXPECT_EQ(ui.ShowMessage({"trace", "Debug", platform::Buttons::RetryCancel, platform::Icon::Exclamation,
                              platform::Answer::Retry}),
              platform::Answer::Cancel);
}

TEST(ControlIds, TooltipsComeFromTheStringOfTheSameId) {
    QWidget dialog;
    QWidget* undo = new QWidget(&dialog);
    QWidget* plain = new QWidget(&dialog);
    editor::SetControlId(undo, 1301);
    editor::SetControlId(plain, 4242);
    editor::SetTooltipFromId(undo);
    editor::SetTooltipFromId(plain);
    EXPECT_EQ(editor::FindControl(&dialog, 1301), undo);
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Undo"));
    EXPECT_TRUE(plain->toolTip().isEmpty());
    // An id that no child holds gives null.
    EXPECT_EQ(editor::FindControl(&dialog, 9999), nullptr);
}

}  // namespace
