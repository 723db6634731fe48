// The look both setup wizards share: the window's size, the picture at the left, the heading band and
// the button row, the fonts of the page texts and their line ends.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <string>

#include "platform/ui_services.h"
#include "setup/common/setup_script.h"
#include "setup/common/string_table.h"

class QCloseEvent;
class QFont;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace setup {

class ControlFpai;

// A wizard window: Escape, the close box and the Cancel button all ask through Cancel; Enter presses no
// button, so that a page is never left by accident.
class WizardWindow : public QDialog {
  public:
    using QDialog::QDialog;
    virtual void Cancel() = 0;

  protected:
    void reject() override { Cancel(); }
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

constexpr int kWizardPictureWidth = 164;
constexpr int kWizardWidth = 560;
constexpr int kWizardHeight = 370;
constexpr int kWizardHeadingHeight = 48;

QString Q(const std::string& text);

QFont WizardFont(const FontSpec& spec);

// Gives a wizard its fixed size, its normal font (the program's message boxes get it too) and white
// background; returns the stack of its pages, placed over the pages' area.
QStackedWidget* SetUpWizardWindow(QDialog* dialog, const FontSpec& normalFont);

// A word-wrapped plain-text box for a page's body.
QLabel* WizardTextBox(QWidget* parent);

// Page texts use CR LF; the window shows LF.
QString Shown(const std::string& text);

// The area of a page's controls, right of the picture and below the heading.
QRect WizardPageArea();

// The page of a progress log: a read-only text box over a progress bar (0 to 100).
QWidget* WizardProgressGroup(QPlainTextEdit*& text, QProgressBar*& bar);

// A button of the row at the bottom.
QPushButton* WizardButton(QWidget* dialog, const QString& text, int x, int width);

// The question Cancel asks: under the wizard's own caption, with Yes and No in the language of the
// question, in a box wide enough to read it at a glance.
platform::MessageRequest CancelQuestion(const QWidget* wizard, const std::string& question,
                                        const std::string& yes, const std::string& no);

// The logo link button at the bottom left, under the picture: its bitmaps and the string-table entry of
// its address.
ControlFpai* WizardLogo(QWidget* dialog, const StringTable& strings, int addressId, int normalBitmap,
                        int hoverBitmap);

// Cuts the window to end 14 pixels right of and below the Cancel button.
void FitWizardToCancel(QWidget* dialog, const QPushButton* cancel);

// White background, the picture at the top left, the heading's lines and the heading in `font`.
void PaintWizardFrame(QWidget* dialog, const QImage& picture, const FontSpec& font,
                      const std::string& heading);

}  // namespace setup
