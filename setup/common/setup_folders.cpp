/*
 * Works out the module, source and script folders and the mode, builds the paths of the script and
 * page text files from the script folder, and makes the module folder current for a scope. The
 * path methods of SetupFolders only join names to the folders that DetermineFolders filled in, so
 * that call comes first.
 */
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

std::string SetupFolders::SetupTextFile(const std::string& language) const {
    // The language's file is looked up in the script folder, the same folder the returned path
    // lies in.
    return platform::FileInFolder(script, TextFileName(kSetupTextFile, script, language));
}

std::string SetupFolders::RemovalTextFile(const std::string& language) const {
    return platform::FileInFolder(script, TextFileName(kRemovalTextFile, script, language));
}

std::string LanguageFileName(const std::string& name, const std::string& language) {
    // The last dot counts, so "a.b.txt" with "en" gives "a.b.en.txt". A name without a dot, or an
    // empty language, is returned unchanged.
    const std::size_t dot = name.rfind('.');
    if (language.empty() || dot == std::string::npos) return name;
    return name.substr(0, dot) + "." + language + name.substr(dot);
}

std::string TextFileName(const std::string& name, const std::string& folder, const std::string& language) {
    const std::string localized = LanguageFileName(name, language);
    struct stat st;
    // Only an existing regular file counts. An empty folder never picks the localized name.
    if (localized != name && !folder.empty() &&
        stat(platform::JoinPath(folder, localized).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return localized;
    return name;
}

SetupFolders DetermineFolders(const std::string& moduleFolder) {
    SetupFolders folders;
    folders.module = moduleFolder;
    const std::string making = platform::JoinPath(moduleFolder, kTestModeFile);
    struct stat st;
    // Without the test-mode file, the source and script folders are the module folder itself.
    if (stat(making.c_str(), &st) != 0) {
        folders.source = folders.script = moduleFolder;
        return folders;
    }
    folders.testMode = true;
    const platform::ProfileDocument file = platform::CachedProfile(making);
    std::string section = "Title";
    // A missing Root Title gives 0, so the section read is "Title0". Title=2 reads [Title2].
    section += std::to_string(file.GetInt("Root", "Title", 0));
    // A missing key gives an empty folder. Values are cut to the path buffer.
    folders.source = CutText(file.GetString(section, "PathSource", ""), kPathBuffer);
    folders.script = CutText(file.GetString(section, "PathDirective", ""), kPathBuffer);
    return folders;
}

std::string RunningModuleFolder() {
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so only the first n bytes are used.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // Both a failure (-1) and an empty result give an empty folder.
    if (n <= 0) return "";
    return std::string(platform::FolderPart(std::string_view(buffer.data(), std::size_t(n))));
}

ModuleDirectory::ModuleDirectory(const std::string& moduleFolder) {
    std::vector<char> buffer(4096);
    // If getcwd fails, previous_ stays empty and the destructor changes nothing.
    if (getcwd(buffer.data(), buffer.size())) previous_ = buffer.data();
    // If the change of folder fails, the current folder is unchanged and there is nothing to
    // restore.
    if (!moduleFolder.empty() && chdir(moduleFolder.c_str()) != 0) previous_.clear();
}

ModuleDirectory::~ModuleDirectory() {
    // An empty previous_ leaves the current directory as it is.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        // The folder went away meanwhile; there is nothing better to return to.
    }
}

}  // namespace setup
