#include "setup/installer/unattended_run.h"

namespace setup {

bool RunUnattended(InstallerSession& session, std::string& why, int choice) {
    const SetupScript& script = session.script;
    if (choice < 0 || (choice > 0 && (script.selectHide != 0 || choice >= int(script.selectItems.size())))) {
        why = "the script has no Select choice " + std::to_string(choice + 1);
        return false;
    }
    if (script.selectHide == 0 && !script.selectItems.empty()) {
        const bool searched = session.RunSelectChoice(choice);
        // Without a window nobody can pick a folder for a host program that was not found.
        if (searched && session.state == InstallState::NotFound) {
            why = "the host program of \"" + script.selectItems[std::size_t(choice)] + "\" was not found";
            return false;
        }
    }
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
