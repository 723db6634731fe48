#include "setup/common/setup_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "setup/common/text_limits.h"

namespace setup {

std::string SetupFolders::ScriptFile() const {
    return platform::FileInFolder(script, kScriptFile);
}

std::string SetupFolders::SetupTextFile() const {
    return platform::FileInFolder(script, kSetupTextFile);
}

std::string SetupFolders::RemovalTextFile() const {
    return platform::FileInFolder(script, kRemovalTextFile);
}

SetupFolders DetermineFolders(const std::string& moduleFolder) {
    SetupFolders folders;
    folders.module = moduleFolder;
    const std::string making = platform::JoinPath(moduleFolder, kTestModeFile);
    struct stat st;
    if (stat(making.c_str(), &st) != 0) {
        folders.source = folders.script = moduleFolder;
        return folders;
    }
    folders.testMode = true;
    const platform::ProfileDocument file = platform::CachedProfile(making);
    std::string section = "Title";
    section += std::to_string(file.GetInt("Root", "Title", 0));
    folders.source = CutText(file.GetString(section, "PathSource", ""), kPathBuffer);
    folders.script = CutText(file.GetString(section, "PathDirective", ""), kPathBuffer);
    return folders;
}

std::string RunningModuleFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "";
    return std::string(platform::FolderPart(std::string_view(buffer.data(), std::size_t(n))));
}

ModuleDirectory::ModuleDirectory(const std::string& moduleFolder) {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size())) previous_ = buffer.data();
    if (!moduleFolder.empty() && chdir(moduleFolder.c_str()) != 0) previous_.clear();
}

ModuleDirectory::~ModuleDirectory() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        // The folder went away meanwhile; there is nothing better to return to.
    }
}

}  // namespace setup
