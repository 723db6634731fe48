// The installation without a window: every page takes its default (the first Select choice unless
// another is named, the proposed folder, the licence accepted) and the pass runs as the wizard would run
// it. A choice that searches for a host program stops the run when the program is not found.
#pragma once

#include <string>

#include "setup/installer/installer_session.h"

namespace setup {

// True when the pass ran without an error. `why` tells what stopped a run before the pass. `choice`
// counts the Select items from 0.
bool RunUnattended(InstallerSession& session, std::string& why, int choice = 0);

}  // namespace setup
