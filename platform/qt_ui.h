// The message boxes of a program that runs a GUI: Qt dialogs with the asked buttons, icon and default
// button, over the window that is active.
#pragma once

#include "platform/display.h"
#include "platform/ui_services.h"

namespace platform {

class QtUi : public UiServices {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
};

}  // namespace platform
