#include "filter/state_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/system_folders.h"

namespace {
constexpr const char* kStateFileName = "Shader.as";
}

std::string StateFilePath(const std::string& moduleFolder) {
    // Only a folder this user may not write counts; any other failure leaves the file where it was.
    const bool refused = access(moduleFolder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
    return StateFilePath(moduleFolder, !refused);
}

std::string StateFilePath(const std::string& moduleFolder, bool moduleFolderWritable) {
    const std::string beside = platform::JoinPath(moduleFolder, kStateFileName);
    if (moduleFolderWritable) return beside;
    const std::string data = platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData, true);
    const std::string own = data.empty() ? "" : platform::JoinPath(data, "sheenova-shader");
    // Without a folder of the user's own the file stays beside the module; its writes then fail as before.
    if (own.empty() || !platform::MakeFolders(own)) return beside;
    return platform::JoinPath(own, kStateFileName);
}
