#include "platform/paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of an XDG_PICTURES_DIR line as the user-dirs file writes it: "$HOME/name" or an absolute
// path, in double quotes with backslash escapes. Empty for anything else.
std::string UserDirValue(std::string_view value, const std::string& home) {
    std::string text;
    if (!value.empty() && value.front() == '"') {
        for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            text += value[i];
        }
    } else {
        text = value;
    }
    constexpr std::string_view kHome = "$HOME";
    if (text.starts_with(kHome) && (text.size() == kHome.size() || text[kHome.size()] == '/')) {
        if (home.empty()) return "";
        return home + text.substr(kHome.size());
    }
    return IsAbsolutePath(text) ? text : "";
}

std::string PicturesFromUserDirs(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) {
        if (home.empty()) return "";
        config = JoinPath(home, ".config");
    }
    std::ifstream file(JoinPath(config, "user-dirs.dirs"));
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    std::string line, found;
    // Later lines win, as they do when the file is read by a shell.
    while (std::getline(file, line)) {
        std::string_view rest = line;
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!rest.starts_with(kKey)) continue;
        rest.remove_prefix(kKey.size());
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
            rest.remove_suffix(1);
        found = UserDirValue(rest, home);
    }
    return found;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    path += name;
    return path;
}

std::string_view FileNamePart(std::string_view path) {
    std::size_t last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view FolderPart(std::string_view path) {
    std::size_t last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == kPathSeparator;
}

bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string PicturesFolder() {
    std::string root = Environment("SHEENOVA_ROOT");
    if (!root.empty()) return JoinPath(root, "Pictures");
    std::string home = Environment("HOME");
    std::string pictures = PicturesFromUserDirs(home);
    if (!pictures.empty()) return pictures;
    if (!home.empty() && IsFolder(JoinPath(home, "Pictures"))) return JoinPath(home, "Pictures");
    return "";
}

}  // namespace platform
