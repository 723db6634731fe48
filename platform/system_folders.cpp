/*
 * Resolves the shell's special folders to paths. SpecialFolderPath uses FolderUnderRoot when
 * SHEENOVA_ROOT is set and FolderOfUser otherwise; FolderOfUser reads the XDG variables, the
 * user-dirs.dirs file and the home folder, which comes from HOME and then from the password entry.
 * SpecialFolderPath and RuntimeFolder make their folders through MakeFolders, which builds each
 * missing level from the top down. RuntimeFolder then refuses a folder that is not private to the
 * user.
 */
#include "platform/system_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty value both come back empty, and callers treat both
    // as unset.
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of one "XDG_..._DIR=" line of user-dirs.dirs as a shell would read it: "$HOME/name" or an
// absolute path, in double quotes with backslash escapes. Empty for anything else.
std::string UserDirValue(std::string_view value, const std::string& home) {
    std::string text;
    if (!value.empty() && value.front() == '"') {
        // Inside quotes, a backslash takes the next character as it is, and the first unescaped
        // quote ends the value; anything after it is dropped.
        for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            text += value[i];
        }
    } else {
        text = value;
    }
    constexpr std::string_view kHome = "$HOME";
    // $HOME counts only as a whole first component: "$HOME/Bilder" becomes HOME/Bilder, while
    // "$HOMEX" falls through to the absolute-path test and is refused.
    if (text.starts_with(kHome) && (text.size() == kHome.size() || text[kHome.size()] == '/')) {
        if (home.empty()) return "";
        return home + text.substr(kHome.size());
    }
    return IsAbsolutePath(text) ? text : "";
}

// The user's folder named `key` in user-dirs.dirs, else HOME/fallbackName.
std::string UserDir(std::string_view key, std::string_view fallbackName, const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = JoinPath(home, ".config");
    std::string found;
    if (!config.empty()) {
        std::ifstream file(JoinPath(config, "user-dirs.dirs"));
        std::string line;
        // Later lines win, as they do when the file is sourced by a shell.
        while (std::getline(file, line)) {
            std::string_view rest = line;
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            // The key must be followed directly by '=', so a longer key that shares the prefix is
            // skipped.
            if (!rest.starts_with(key) || rest.size() <= key.size() || rest[key.size()] != '=') continue;
            rest.remove_prefix(key.size() + 1);
            // Trailing CR, spaces and tabs are cut so that a file with CRLF line ends reads like
            // one with LF.
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
                rest.remove_suffix(1);
            // A refused value sets found back to empty, so a later bad line overrides an earlier
            // good one and the fallback applies.
            found = UserDirValue(rest, home);
        }
    }
    if (found.empty() && !home.empty()) found = JoinPath(home, fallbackName);
    return found;
}

std::string DataHome(const std::string& home) {
    std::string data = Environment("XDG_DATA_HOME");
    if (IsAbsolutePath(data)) return data;
    return home.empty() ? "" : JoinPath(home, ".local/share");
}

std::string FolderUnderRoot(SpecialFolder folder, const std::string& root) {
    switch (folder) {
        case SpecialFolder::LocalAppData:
            return JoinPath(root, ".local/share");
        case SpecialFolder::Pictures:
            return JoinPath(root, "Pictures");
        case SpecialFolder::Documents:
            return JoinPath(root, "Documents");
        case SpecialFolder::StartMenu:
        case SpecialFolder::Programs:
            return JoinPath(root, ".local/share/applications");
        case SpecialFolder::CommonStartMenu:
        case SpecialFolder::CommonPrograms:
            return JoinPath(root, "usr/local/share/applications");
        case SpecialFolder::Desktop:
        case SpecialFolder::CommonDesktop:
            return JoinPath(root, "Desktop");
        case SpecialFolder::ProgramFiles:
            return JoinPath(root, "opt");
        case SpecialFolder::Windows:
            return JoinPath(root, "usr/local/share");
        case SpecialFolder::System:
            return JoinPath(root, "usr/local/lib");
        case SpecialFolder::Commands:
            return JoinPath(root, ".local/bin");
        case SpecialFolder::CommonCommands:
            return JoinPath(root, "usr/local/bin");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "";
}

std::string FolderOfUser(SpecialFolder folder, const std::string& home) {
    switch (folder) {
        case SpecialFolder::LocalAppData:
            return DataHome(home);
        case SpecialFolder::Pictures:
            return UserDir("XDG_PICTURES_DIR", "Pictures", home);
        case SpecialFolder::Documents:
            return UserDir("XDG_DOCUMENTS_DIR", "Documents", home);
        case SpecialFolder::StartMenu:
        case SpecialFolder::Programs: {
            std::string data = DataHome(home);
            return data.empty() ? "" : JoinPath(data, "applications");
        }
        case SpecialFolder::CommonStartMenu:
        case SpecialFolder::CommonPrograms:
            return "/usr/local/share/applications";
        case SpecialFolder::Desktop:
        case SpecialFolder::CommonDesktop:
            return UserDir("XDG_DESKTOP_DIR", "Desktop", home);
        case SpecialFolder::ProgramFiles:
            return "/opt";
        case SpecialFolder::Windows:
            return "/usr/local/share";
        case SpecialFolder::System:
            return "/usr/local/lib";
        case SpecialFolder::Commands:
            return home.empty() ? "" : JoinPath(home, ".local/bin");
        case SpecialFolder::CommonCommands:
            return "/usr/local/bin";
    }
    return "";
}

}  // namespace

std::string SheenovaRoot() {
    return Environment("SHEENOVA_ROOT");
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // The buffer holds the entry's strings. A failing call, or one that finds no entry (found
    // stays null), gives an empty home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

bool UserFoldersAvailable() {
    return !SheenovaRoot().empty() || !HomeFolder().empty();
}

std::string SpecialFolderPath(SpecialFolder folder, bool create) {
    const std::string root = SheenovaRoot();
    const std::string path =
        root.empty() ? FolderOfUser(folder, HomeFolder()) : FolderUnderRoot(folder, root);
    if (path.empty()) return "";
    // With create, a folder that could not be made gives an empty result rather than a path that
    // does not exist.
    if (create && !MakeFolders(path)) return "";
    return path;
}

std::string SystemProgramFolder() {
    const std::string root = SheenovaRoot();
    return root.empty() ? "/usr" : JoinPath(root, "usr");
}

std::string RuntimeFolder() {
    std::string path;
    const std::string root = SheenovaRoot();
    if (!root.empty()) {
        path = JoinPath(root, "run");
    } else {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        // Used when XDG_RUNTIME_DIR is unset or relative; user 1000 gets /tmp/sheenova-1000.
        path = IsAbsolutePath(runtime) ? JoinPath(runtime, "sheenova")
                                       : "/tmp/sheenova-" + std::to_string(getuid());
    }
    if (!MakeFolders(path, 0700)) return "";
    // Only the user may reach it: a folder someone else made first, or one others may enter or write
    // in, could hand them the locks and sockets.
    struct stat info;
    // lstat rather than stat, so a symbolic link placed at the path is refused even when it points
    // to a private folder. Any group or other bit fails the test, for example 0750 or 0777.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return "";
    return path;
}

bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    // The scan starts at index 1 so the leading slash is not a level of its own. For /a/b/c the
    // levels are /a, /a/b and /a/b/c; the last comes from substr with npos.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        // EEXIST is accepted so that a level made meanwhile by another process does not fail the
        // call; the final IsFolder still rejects a file standing where a folder should be.
        if (!IsFolder(level) && mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return IsFolder(path);
}

}  // namespace platform
