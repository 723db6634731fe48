// Finding a running program of the family by its window title and sending it a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_ipc.h"

namespace setup {

// Codes of the notifications.
constexpr std::uint32_t kNotifyClose = 1000;     // its files are about to be replaced or removed
constexpr std::uint32_t kNotifyFinished = 1100;  // an installation or removal has finished

class WindowFinder {
  public:
    // Looks for a visible window whose title equals `title` without regard to case; a hidden window
    // and the desktop's own window are passed over. True when one was found.
    bool FindNamedWindow(std::string_view title);
    // Sends "QMRV", the text (cut to 4091 bytes) and a terminating zero with `code` to the window found
    // and waits until it was handled. False when no window was found or it could not be reached.
    bool NotifyWindow(std::uint32_t code, std::string_view text);

  private:
    bool found_ = false;
    platform::WindowEntry window_;
};

// Tells the family's programs whose windows have these titles (when they run) that an installation or a
// removal has finished, with `text`.
void NotifyFinished(const std::vector<std::string>& windowTitles, std::string_view text);

}  // namespace setup
