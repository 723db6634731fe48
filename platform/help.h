// Help: the pages are HTML files beside the module, shown in the user's browser.
#pragma once

#include <string>

namespace platform {

// The page that stands for a help file: the same path with the extension ".html".
std::string HelpPage(const std::string& helpFile);

// Opens the page of `helpFile` in the default browser through xdg-open, at the anchor "context-N" when
// `context` is not 0. Returns at once; false (and nothing shown) when the page or xdg-open is missing.
bool OpenHelp(const std::string& helpFile, int context);

}  // namespace platform
