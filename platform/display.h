// Whether windows can be shown here: a GUI platform is named or a display is there to use.
#pragma once

namespace platform {

bool GuiAvailable();

}  // namespace platform
