// Whether windows can be shown here: a GUI platform is named, or a display is there and answers.
#pragma once

namespace platform {

// True when QT_QPA_PLATFORM names a platform that needs no display server (offscreen, for one), or
// when the X display (DISPLAY) or the Wayland display (WAYLAND_DISPLAY) that is named, or that
// QT_QPA_PLATFORM asks for, can be connected to. A display that is named but cannot be reached is
// no display: the GUI toolkit would end the process over it.
bool GuiAvailable();

}  // namespace platform
