/*
 * Builds the shared look of the setup wizards with Qt: a fixed-size white dialog with a picture
 * column on the left, a heading band on top, a page stack between them and buttons at the bottom,
 * all placed from the kWizard constants. Helpers add the page stack, buttons, logo and progress
 * widgets. PaintWizardFrame must run during the dialog's paint event, as QPainter on a widget
 * requires.
 */
#include "setup/common/wizard_look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "setup/common/control_fpai.h"

namespace setup {

void WizardWindow::closeEvent(QCloseEvent* event) {
    // A close from the title bar is refused and turned into Cancel, so it never ends the dialog
    // directly.
    event->ignore();
    Cancel();
}

void WizardWindow::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are swallowed so that QDialog does not press a default button; WizardButton
    // also turns off auto-default.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QFont WizardFont(const FontSpec& spec) {
    QFont font(Q(spec.face));
    // A height of zero or below falls back to 13 pixels. A weight of 600 or more, say 700, is
    // bold, while 400 is normal.
    font.setPixelSize(spec.height > 0 ? spec.height : 13);
    font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
    return font;
}

QStackedWidget* SetUpWizardWindow(QDialog* dialog, const FontSpec& normalFont) {
    dialog->setFixedSize(kWizardWidth, kWizardHeight);
    dialog->setFont(WizardFont(normalFont));
    // The wizard is the program's only window: its questions and file dialogs speak in the same font.
    QApplication::setFont(WizardFont(normalFont));
    QPalette white = dialog->palette();
    white.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(white);
    dialog->setAutoFillBackground(true);
    auto* pages = new QStackedWidget(dialog);
    pages->setGeometry(WizardPageArea());
    return pages;
}

QLabel* WizardTextBox(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString Shown(const std::string& text) {
    std::string out;
    // Removing "\r" turns CRLF line ends into single line breaks.
    for (char c : text)
        if (c != '\r') out += c;
    return Q(out);
}

QRect WizardPageArea() {
    // The area starts 16 px right of the picture and 8 px below the heading, and leaves 16 px on
    // the right. It ends at kWizardHeight - 56, the line PaintWizardFrame draws above the buttons.
    return QRect(kWizardPictureWidth + 16, kWizardHeadingHeight + 8, kWizardWidth - kWizardPictureWidth - 32,
                 kWizardHeight - kWizardHeadingHeight - 64);
}

QWidget* WizardProgressGroup(QPlainTextEdit*& text, QProgressBar*& bar) {
    // The group is made without a parent for the caller to place. The text box and bar come back
    // through the reference arguments.
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    text = new QPlainTextEdit(group);
    text->setReadOnly(true);
    layout->addWidget(text, 1);
    bar = new QProgressBar(group);
    bar->setRange(0, 100);
    layout->addWidget(bar);
    return group;
}

QPushButton* WizardButton(QWidget* dialog, const QString& text, int x, int width) {
    auto* b = new QPushButton(text, dialog);
    b->setGeometry(x, kWizardHeight - 44, width, 28);
    b->setAutoDefault(false);
    return b;
}

platform::MessageRequest CancelQuestion(const QWidget* wizard, const std::string& question,
                                        const std::string& yes, const std::string& no) {
    platform::MessageRequest ask;
    ask.text = question;
    ask.caption = wizard->windowTitle().toStdString();
    ask.buttons = platform::Buttons::YesNo;
    ask.icon = platform::Icon::Question;
    // No is the default, so Enter on the question does not answer Yes.
    ask.defaultAnswer = platform::Answer::No;
    ask.buttonTexts = {{platform::Answer::Yes, yes}, {platform::Answer::No, no}};
    ask.minimumWidth = 360;
    return ask;
}

ControlFpai* WizardLogo(QWidget* dialog, const StringTable& strings, int addressId, int normalBitmap,
                        int hoverBitmap) {
    auto* logo = new ControlFpai(dialog);
    logo->setGeometry(12, kWizardHeight - 48, kWizardPictureWidth - 24, 36);
    logo->Setup(addressId, strings);
    logo->SetLook(LogoBitmap(normalBitmap), LogoBitmap(hoverBitmap), nullptr, Qt::white, 256);
    return logo;
}

void FitWizardToCancel(QWidget* dialog, const QPushButton* cancel) {
    // QRect::right() and bottom() are the last pixel, so +1 gives the edge past the button, and 14
    // px more is left as a margin.
    dialog->setFixedSize(cancel->geometry().right() + 1 + 14, cancel->geometry().bottom() + 1 + 14);
}

void PaintWizardFrame(QWidget* dialog, const QImage& picture, const FontSpec& font,
                      const std::string& heading) {
    QPainter painter(dialog);
    painter.fillRect(dialog->rect(), Qt::white);
    if (!picture.isNull()) painter.drawImage(QPoint(0, 0), picture);
    const int width = dialog->width();
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    // The upper line closes the heading band and the lower one lies 56 px above the bottom, over
    // the button row. Both start at the picture's right edge.
    painter.drawLine(kWizardPictureWidth, kWizardHeadingHeight, width, kWizardHeadingHeight);
    painter.drawLine(kWizardPictureWidth, dialog->height() - 56, width, dialog->height() - 56);
    painter.setPen(Qt::black);
    painter.setFont(WizardFont(font));
    painter.drawText(
        QRect(kWizardPictureWidth + 16, 0, width - kWizardPictureWidth - 24, kWizardHeadingHeight),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, Shown(heading));
}

}  // namespace setup
