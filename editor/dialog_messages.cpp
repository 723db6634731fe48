/*
 * Maps the editor's message numbers onto Qt event types above QEvent::User and delivers them
 * either at once or through the event queue.
 */
#include "editor/dialog_messages.h"

#include <QCoreApplication>

namespace editor {

QEvent::Type MessageEventType(int message) {
    return static_cast<QEvent::Type>(QEvent::User + message);
}

const DialogMessage* AsDialogMessage(const QEvent* event) {
    const int type = static_cast<int>(event->type());
    // Only the three known messages are recognised; any other user event gives nullptr.
    for (int message : {kMessageChange, kMessagePreviewRequest, kMessageProgress})
        if (type == QEvent::User + message) return static_cast<const DialogMessage*>(event);
    return nullptr;
}

bool SendDialogMessage(QObject* receiver, int message, int wParam, int lParam) {
    if (!receiver) return false;
    // The event can live on the stack because sendEvent returns only after delivery.
    DialogMessage event(message, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &event);
}

void PostDialogMessage(QObject* receiver, int message, int wParam, int lParam) {
    // A posted event is allocated on the heap; Qt's queue takes ownership of it and deletes it
    // after delivery.
    if (receiver) QCoreApplication::postEvent(receiver, new DialogMessage(message, wParam, lParam));
}

}  // namespace editor
