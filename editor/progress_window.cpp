/*
 * Builds the progress dialog and runs a render under it. Positions arrive as posted dialog
 * messages, and the event handler turns them into bar values. The Cancel button, Escape and the
 * close box all only set cancelFlag, which the render reads. FinalRender shows the window over the
 * editor, disables the editor until it returns, lets pending events through once, runs the render
 * with the window as both sink and flag holder, and calls writeBack only after a result of 1 with
 * no cancel seen.
 */
#include "editor/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "editor/dialog_units.h"
#include "filter/strings.h"

namespace editor {

ProgressWindow::ProgressWindow(QWidget* owner)
    // A window of its own, so that it stays usable while the editor behind it is disabled.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString::fromUtf8(FilterString(501)));
    // Dialog units scale with the font, so every rect below is given in those units and converted
    // to pixels by du.
    const DialogUnits du(font());
    label_ = new QLabel(QStringLiteral("rendering..."), this);
    bar_ = new QProgressBar(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(bar_, kProgressBarId);
    SetControlId(cancel_, 2);
    // A range of 0 to 100 matches the positions a render posts; an uncancelled render ends at 100.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    label_->setGeometry(du.Rect(7, 7, 172, 9));
    bar_->setGeometry(du.Rect(7, 19, 172, 10));
    cancel_->setGeometry(du.Rect(68, 35, 50, 14));
    setFixedSize(du.X(186), du.Y(56));
    // The click only raises the flag. The render sees it the next time it checks, and the window
    // stays open until FinalRender returns.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelFlag = 1; });
    // With no owner, Qt's default placement stays; with one, the window is centred over the
    // owner's frame, title bar included.
    if (owner) {
        const QPoint centre = owner->frameGeometry().center();
        move(centre - rect().center());
    }
}

int ProgressWindow::Position() const {
    return bar_->value();
}

void ProgressWindow::Post(int messageId, int value) {
    PostDialogMessage(this, messageId, value, 0);
}

// The hint argument is ignored.
void ProgressWindow::PumpMessages(int /*more*/) {
    // Qt hands over everything that waits in one call; nothing is waited for.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ProgressWindow::event(QEvent* e) {
    // Only progress messages are taken here, with wParam as the new bar value; every other event
    // goes on to QDialog.
    if (const DialogMessage* m = AsDialogMessage(e); m && m->message == kMessageProgress) {
        bar_->setValue(m->wParam);
        return true;
    }
    return QDialog::event(e);
}

// Replaces QDialog's close on reject: Escape and the close box only set the flag, and the window
// stays up until FinalRender's scope ends.
void ProgressWindow::reject() {
    cancelFlag = 1;
}

bool FinalRender(QWidget* editor, const std::function<int(ProgressSink*, const volatile int*)>& render,
                 const std::function<void()>& writeBack) {
    // On FinalRender's stack, so the window is destroyed on every return and on a throw.
    ProgressWindow window(editor);
    window.show();
    // Enabled again and the window gone on every way out, a thrown failure included.
    struct EditorDisabled {
        QWidget* w;
        explicit EditorDisabled(QWidget* w) : w(w) {
            if (w) w->setEnabled(false);
        }
        ~EditorDisabled() {
            if (w) w->setEnabled(true);
        }
    } disabled(editor);
    // Lets the show and the disabling take effect before the render holds the GUI thread.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const int result = render(&window, &window.cancelFlag);
    // Any result other than 1 skips writeBack, and so does a flag set while a render still
    // returned 1.
    if (result != 1 || window.cancelFlag) return false;
    writeBack();
    return true;
}

}  // namespace editor
