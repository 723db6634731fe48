/*
 * Turns a platform-neutral MessageRequest into a Qt message box, then turns the clicked button
 * back into an Answer. The helpers in the anonymous namespace map the request's Answer, Buttons
 * and Icon enums onto Qt's standard buttons and icons, and map a clicked button back.
 * MakeMessageBox builds the box without showing it. QtUi::ShowMessage runs that box modally over
 * the active window, and uses ConsoleUi when no Qt application exists.
 */
#include "platform/qt_ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform {

namespace {

// This return is reached only for a value outside the enum, and such a value maps to Ok.
QMessageBox::StandardButton ToButton(Answer a) {
    switch (a) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
        case Answer::Retry:
            return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons ToButtons(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(Icon i) {
    switch (i) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Maps the int that Qt reports back onto Answer. Any other value gives `fallback`, including
// NoButton when the box closed without a click.
Answer FromButton(int button, Answer fallback) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        default:
            return fallback;
    }
}

// What closing the box without a button means: Cancel or No when the box has one.
Answer EscapeAnswer(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(ToIcon(request.icon), QString::fromUtf8(request.caption.c_str()),
                                             QString::fromUtf8(request.text.c_str()),
                                             ToButtons(request.buttons), parent);
    // The requested default is set only when the box has that button. For example, defaultAnswer
    // Retry with Buttons::YesNo leaves Qt's own choice.
    const QMessageBox::StandardButton def = ToButton(request.defaultAnswer);
    if (box->button(def)) box->setDefaultButton(def);
    // Escape and the window's close button then give the same answer that ShowMessage falls back
    // to, for example No for YesNo.
    const QMessageBox::StandardButton escape = ToButton(EscapeAnswer(request.buttons));
    if (box->button(escape)) box->setEscapeButton(escape);
    // Only buttons the box holds are relabelled; texts for answers outside the button set are
    // dropped.
    for (const auto& [answer, text] : request.buttonTexts)
        if (QAbstractButton* button = box->button(ToButton(answer)))
            button->setText(QString::fromUtf8(text.c_str()));
    // A message box is as narrow as its text; a row that spans the grid holds it wider.
    if (request.minimumWidth > 0)
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addItem(new QSpacerItem(request.minimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

Answer QtUi::ShowMessage(const MessageRequest& request) {
    // Without a QApplication no widget can be made, so the request goes to the console instead.
    if (!QApplication::instance()) return ConsoleUi().ShowMessage(request);
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(request, QApplication::activeWindow());
    box->exec();
    // clickedButton is null when the box closed without a click, and that case maps to the escape
    // answer, like any button that is not standard.
    QAbstractButton* clicked = box->clickedButton();
    return FromButton(clicked ? box->standardButton(clicked) : QMessageBox::NoButton,
                      EscapeAnswer(request.buttons));
}

}  // namespace platform
