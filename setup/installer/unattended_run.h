// The installation without a window: every page takes its default (the first Select choice, the
// proposed folder, the licence accepted) and the pass runs as the wizard would run it.
#pragma once

#include <string>

#include "setup/installer/installer_session.h"

namespace setup {

// True when the pass ran without an error. `why` tells what stopped a run before the pass.
bool RunUnattended(InstallerSession& session, std::string& why);

}  // namespace setup
