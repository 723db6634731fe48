// The editor's window messages as Qt events. A message "sent" is delivered at once, before the sender
// goes on (QCoreApplication::sendEvent); a "posted" one waits in the queue behind everything posted
// before it (QCoreApplication::postEvent). Keeping that difference keeps the order of a change's phases.
#pragma once

#include <QEvent>
#include <QObject>

namespace editor {

// Message numbers.
constexpr int kMessageChange = 2024;          // change notification: wParam = phase, lParam = control id
constexpr int kMessagePreviewRequest = 2025;  // render the preview
constexpr int kMessageProgress = 2026;        // render progress: wParam = position 0..100

// Phases of a change notification.
constexpr int kPhaseAboutToChange = 1;
constexpr int kPhaseChanging = 2;
constexpr int kPhaseFinished = 3;

// The event type that carries message `message`.
QEvent::Type MessageEventType(int message);

// A window message with its two parameters.
class DialogMessage : public QEvent {
  public:
    DialogMessage(int message, int wParam, int lParam)
        : QEvent(MessageEventType(message)), message(message), wParam(wParam), lParam(lParam) {}

    const int message;
    const int wParam;
    const int lParam;
};

// The message an event carries, or nullptr when it is not one of ours.
const DialogMessage* AsDialogMessage(const QEvent* event);

// Delivers the message now; returns whether the receiver accepted it.
bool SendDialogMessage(QObject* receiver, int message, int wParam, int lParam);
// Queues the message for the receiver.
void PostDialogMessage(QObject* receiver, int message, int wParam, int lParam);

}  // namespace editor
