// Help: the pages are HTML files beside the module, shown in the user's browser.
#pragma once

#include <string>

namespace platform {

// The page that stands for a help file: the same path with the extension ".html".
std::string HelpPage(const std::string& helpFile);

// Opens the page of `helpFile` in the default browser through xdg-open, at the anchor "context-N" when
// `context` is not 0. Returns at once; false (and nothing shown) when the page or xdg-open is missing.
bool OpenHelp(const std::string& helpFile, int context);
// As above; when a viewer was started, `failure` receives the reading end of a pipe (else -1), on which
// one byte arrives when xdg-open reports that it could not show the page (no browser installed, say);
// the pipe ends without one when it could. The caller closes it.
bool OpenHelp(const std::string& helpFile, int context, int* failure);

}  // namespace platform
