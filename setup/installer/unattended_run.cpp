#include "setup/installer/unattended_run.h"

namespace setup {

bool RunUnattended(InstallerSession& session, std::string& why) {
    if (session.script.selectHide == 0 && !session.script.selectItems.empty()) session.RunSelectChoice(0);
    // Reaching the Destination page looks for an existing installation again.
    if (session.CheckExisting()) session.helpTicked = false;
    session.ComputeTotals();
    const std::string busy = session.FileInUse();
    if (!busy.empty()) {
        why = "a running program holds " + busy + ": close it and run the installation again";
        return false;
    }
    session.ComputeTotals();
    session.Install();
    return session.errorCount == 0;
}

}  // namespace setup
