// What a dialog of the module needs around it: a Qt application (the module may be loaded by a host that
// has none; one is then made and kept for the module's life) and the Qt message boxes while it runs.
#pragma once

#include "platform/qt_ui.h"
#include "platform/ui_services.h"

namespace editor {

class GuiSession {
  public:
    // Makes the application when there is none and a display is there to use.
    GuiSession();
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // False when no window can be shown here (no display): callers go on without their dialog.
    bool Usable() const { return usable_; }

  private:
    bool usable_ = false;
    platform::QtUi ui_;
    platform::UiServices* previous_ = nullptr;
};

}  // namespace editor
