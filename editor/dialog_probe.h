// A dialog for the GUI tests that records every window message it receives, with the bound value at
// the moment each arrived.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "editor/dialog_messages.h"

namespace editor {

class DialogProbe : public QWidget {
  public:
    struct Received {
        int message, wParam, lParam;
        int valueThen;
    };

    const int* watched = nullptr;
    std::vector<Received> received;

    // Lets every posted message arrive.
    static void Flush() { QCoreApplication::sendPostedEvents(); }

  protected:
    bool event(QEvent* e) override {
        if (const DialogMessage* m = AsDialogMessage(e)) {
            received.push_back({m->message, m->wParam, m->lParam, watched ? *watched : 0});
            return true;
        }
        return QWidget::event(e);
    }
};

}  // namespace editor
