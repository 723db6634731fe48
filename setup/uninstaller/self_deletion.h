// The removal program's last act: after it has ended, the command interpreter deletes the program's
// file and its resource library and removes the install folder when it is empty.
#pragma once

#include <string>
#include <vector>

namespace setup {

// The command that deletes `programFile` and the resource library beside it and then, from the folder
// above, removes the program's folder when it is empty; to be run in the program's folder.
std::vector<std::string> SelfDeletionCommand(const std::string& programFile);

// Starts the command for the running program lying in `installFolder`. Refused (false) when the program
// lies elsewhere, or outside SHEENOVA_ROOT when that is set.
bool StartSelfDeletion(const std::string& programFile, const std::string& installFolder);

}  // namespace setup
