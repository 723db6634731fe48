// The module's own windows. A module built with the editor shows them with Qt; a build without it
// (or a run without a display) answers false and the caller goes on without the window.
#pragma once

#include <string>

// Shows the about box of the module whose data lie in `moduleFolder`; false when no window was shown.
bool ShowModuleAboutBox(const std::string& moduleFolder);
