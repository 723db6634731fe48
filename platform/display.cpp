#include "platform/display.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {

bool GuiAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace platform
