/*
 * Finds the running program's folder from the /proc/self/exe link, and a module file's folder
 * through realpath.
 */
#include "host/program_folder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

std::string ProgramFolder() {
    char path[4096];
    // One byte is held back for the zero that readlink does not write; a failed read gives the
    // current folder.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    return std::string(platform::FolderPart(path));
}

std::string ModuleFolder(const std::string& pluginPath) {
    char* resolved = realpath(pluginPath.c_str(), nullptr);
    std::string folder(platform::FolderPart(resolved ? resolved : pluginPath));
    std::free(resolved);
    return folder.empty() ? "." : folder;
}
