#include "setup/uninstaller/removal_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/paths.h"

namespace setup {

namespace {

std::string Resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool Below(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return folder.back() == '/' || path[folder.size()] == '/';
}

// Absolute and without empty, "." or ".." parts (a trailing separator is tolerated).
bool PlainAbsolute(const std::string& path) {
    if (!platform::IsAbsolutePath(path)) return false;
    std::size_t from = 1;
    while (from < path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(from, end - from);
        if ((part.empty() && end != path.size() - 1) || part == "." || part == "..") return false;
        from = end + 1;
    }
    return true;
}

}  // namespace

void RemovalScope::Allow(const std::string& folder) {
    if (!PlainAbsolute(folder)) return;
    const std::string resolved = Resolved(folder);
    folders_.push_back(folder);
    resolved_.push_back(resolved.empty() ? folder : resolved);
}

bool RemovalScope::Allows(const std::string& path) const {
    if (!PlainAbsolute(path)) return false;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    // Where the entry really lies: its folder resolved (a linked folder on the way must not lead out),
    // the entry itself not followed.
    const std::string parent = Resolved(std::string(platform::FolderPart(trimmed)));
    if (parent.empty())  // nothing on the way exists, so there is nothing to delete: the names decide
        return std::any_of(folders_.begin(), folders_.end(),
                           [&](const std::string& folder) { return Below(trimmed, folder); });
    const std::string real = platform::JoinPath(parent, platform::FileNamePart(trimmed));
    return std::any_of(resolved_.begin(), resolved_.end(),
                       [&](const std::string& folder) { return Below(real, folder); });
}

bool DeleteEntry(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(path.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return unlink(path.c_str()) == 0;
    return S_ISDIR(st.st_mode) && rmdir(path.c_str()) == 0;
}

}  // namespace setup
