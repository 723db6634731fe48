// The message boxes of a program that runs a GUI: Qt dialogs with the asked buttons, icon and default
// button, over the window that is active.
#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/ui_services.h"

class QMessageBox;
class QWidget;

namespace platform {

// The box ShowMessage shows for `request`, not yet shown (tests and screenshots look at it).
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request, QWidget* parent);

class QtUi : public UiServices {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
};

}  // namespace platform
