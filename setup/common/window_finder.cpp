/*
 * Compares each listed window's title, cut to 255 bytes, with a wanted title while ignoring case,
 * and remembers the first visible non-desktop match. It then sends that window a code with a
 * framed text. FindNamedWindow must succeed before NotifyWindow sends anything, and NotifyFinished
 * makes a fresh finder for each title.
 */
#include "setup/common/window_finder.h"

#include "platform/paths.h"

namespace setup {

namespace {

// A window's title is read into 256 bytes before it is compared.
constexpr std::size_t kTitleBuffer = 256;
// With the four-byte "QMRV" prefix and the closing zero, the sent data is at most 4 + 4091 + 1 =
// 4096 bytes.
constexpr std::size_t kMaxText = 4091;
// The class of the shell's desktop window.
constexpr std::string_view kDesktopClass = "Progman";

}  // namespace

bool WindowFinder::FindNamedWindow(std::string_view title) {
    found_ = false;
    for (const platform::WindowEntry& window : platform::ListWindows()) {
        const std::string_view shown = std::string_view(window.title).substr(0, kTitleBuffer - 1);
        if (!platform::SamePathIgnoringCase(shown, title)) continue;
        // A matching window that is hidden or of the desktop class does not end the search; later
        // windows are still tried.
        if (window.visible && window.className != kDesktopClass) {
            window_ = window;
            found_ = true;
            break;
        }
    }
    return found_;
}

bool WindowFinder::NotifyWindow(std::uint32_t code, std::string_view text) {
    if (!found_) return false;
    std::string data = "QMRV";
    data.append(text.substr(0, kMaxText));
    data += '\0';
    return platform::SendWindowData(window_, code, data);
}

void NotifyFinished(const std::vector<std::string>& windowTitles, std::string_view text) {
    for (const std::string& title : windowTitles) {
        WindowFinder finder;
        if (finder.FindNamedWindow(title)) finder.NotifyWindow(kNotifyFinished, text);
    }
}

}  // namespace setup
