/*
 * Builds a shell command that deletes the program file and the removal library beside it and then,
 * from the parent folder, removes the program's folder if it is empty. It starts that command in
 * the install folder, but only for a program lying directly in that folder and, when a root is
 * set, under that root.
 */
#include "setup/uninstaller/self_deletion.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/system_folders.h"
#include "setup/uninstaller/removal_session.h"

namespace setup {

std::vector<std::string> SelfDeletionCommand(const std::string& programFile) {
    const std::string folder(platform::FolderPart(programFile));
    const std::string library = platform::JoinPath(folder, kRemovalLocalLibrary);
    // The paths travel as arguments, so no quoting of theirs can change the command.
    if (folder.empty()) return {"/bin/sh", "-c", "rm -f -- \"$1\" \"$2\"", "sh", programFile, library};
    return {"/bin/sh",   "-c",    "rm -f -- \"$1\" \"$2\" && cd .. && rmdir -- \"$3\"", "sh",
            programFile, library, std::string(platform::FileNamePart(folder))};
}

bool StartSelfDeletion(const std::string& programFile, const std::string& installFolder) {
    if (installFolder.empty() || platform::FolderPart(programFile) != installFolder) return false;
    const std::string root = platform::SheenovaRoot();
    // With root "/r", "/r/app/prog" passes but "/rx/prog" fails, because of the appended slash.
    if (!root.empty() && programFile.rfind(root + "/", 0) != 0) return false;
    return platform::StartProcess(SelfDeletionCommand(programFile), installFolder) > 0;
}

}  // namespace setup
