// The progress window of a long render ("rendering...", a progress bar and "Cancel"), and the final
// render that runs with it: the engine posts its position to the window and lets waiting events through
// at each step, so the Cancel button works while the render runs on the GUI thread.
#pragma once

#include <QDialog>
#include <functional>

#include "engine/progress_monitor.h"

class QProgressBar;
class QPushButton;
class QLabel;

namespace editor {

constexpr int kProgressBarId = 2700;

class ProgressWindow : public QDialog, public ProgressSink {
  public:
    explicit ProgressWindow(QWidget* owner = nullptr);

    // ProgressSink: the position arrives as a posted message 2026; waiting events are processed.
    void Post(int messageId, int value) override;
    void PumpMessages(int more) override;

    // Set to 1 by the Cancel button; the engine reads it after every step.
    volatile int cancelFlag = 0;

    int Position() const;
    QPushButton* CancelButton() const { return cancel_; }

  protected:
    bool event(QEvent* e) override;
    void reject() override;  // Escape and the close box cancel too

  private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

// The full-size render behind the OK button: shows the progress window over `editor`, disables the
// editor, runs `render` (1 done, -1 cancelled; failures are thrown), and when it was not cancelled runs
// `writeBack`. The editor is enabled again and the window goes whatever happens. True when the render
// completed and was written.
bool FinalRender(QWidget* editor, const std::function<int(ProgressSink*, const volatile int*)>& render,
                 const std::function<void()>& writeBack);

}  // namespace editor
