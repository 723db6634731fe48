// The message boxes of a program that runs a GUI: Qt dialogs with the asked buttons, icon and default
// button, over the window that is active.
#pragma once

#include "platform/ui_services.h"

namespace platform {

class QtUi : public UiServices {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
};

// True when Qt can open windows here: a platform plug-in is named, or a display is there to use.
bool GuiAvailable();

}  // namespace platform
