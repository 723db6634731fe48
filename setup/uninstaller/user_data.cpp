// The per-user data of every user, removed when the whole portal goes.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/system_folders.h"
#include "setup/common/install_logs.h"
#include "setup/uninstaller/removal_session.h"

namespace setup {

namespace {

constexpr std::size_t kCopyLogSize = 64000;
constexpr std::size_t kCopyLogLine = 259;
constexpr const char* kCopyLog = "Mopwell.log";
constexpr const char* kUserFolderLog = "LocalUserFolder.log";
constexpr const char* kDataFolderMark = "DataFolder";

bool IsRealFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        if (end > from) parts.push_back(path.substr(from, end - from));
        from = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to, bool absolute) {
    std::string path = absolute ? "/" : "";
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) path += '/';
        path += parts[i];
    }
    return path;
}

// The folders of `root` whose names do not start with ".", by name.
std::vector<std::string> UserFolders(const std::string& root) {
    std::vector<std::string> names;
    DIR* dir = opendir(root.c_str());
    if (!dir) return names;
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string CurrentUserName() {
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name && *user->pw_name)
        return user->pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

std::vector<std::string> UserDataCandidates(const std::string& localAppData, const std::string& userName,
                                            const std::string& localDataFolder, const std::string& sandbox) {
    std::vector<std::string> candidates{platform::JoinPath(localAppData, localDataFolder)};
    std::string root, userPart;
    if (!sandbox.empty()) {
        // In a sandbox the root stands for the current user's home, and ROOT/home holds the others'.
        if (localAppData.size() <= sandbox.size() || localAppData.compare(0, sandbox.size(), sandbox) != 0 ||
            localAppData[sandbox.size()] != '/')
            return candidates;
        root = platform::JoinPath(sandbox, "home");
        userPart = localAppData.substr(sandbox.size() + 1);
    } else {
        const std::vector<std::string> parts = Parts(localAppData);
        const auto at = std::find(parts.begin(), parts.end(), userName);
        if (userName.empty() || at == parts.end() || !platform::IsAbsolutePath(localAppData))
            return candidates;
        const std::size_t i = std::size_t(at - parts.begin());
        root = Joined(parts, 0, i, true);
        userPart = Joined(parts, i + 1, parts.size(), false);
    }
    for (const std::string& user : UserFolders(root)) {
        std::string candidate = platform::JoinPath(root, user);
        if (!userPart.empty()) candidate = platform::JoinPath(candidate, userPart);
        candidate = platform::JoinPath(candidate, localDataFolder);
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    return candidates;
}

void RemovalSession::RemoveUserData() {
    if (shell.localAppData.empty()) {
        Log(false, false, "SHGetSpecialFolderLocation Failed.");
        return;
    }
    const std::string user = CurrentUserName();
    if (user.empty()) {
        Log(false, false, "GetUserName Failed.");
        return;
    }
    for (const std::string& candidate :
         UserDataCandidates(shell.localAppData, user, localDataFolder, platform::SheenovaRoot()))
        if (IsRealFolder(candidate)) RemoveUserFolder(candidate);
}

void RemovalSession::RemoveUserFolder(const std::string& candidate) {
    scope_.Allow(candidate);
    Log(false, true, "path: %s", candidate.c_str());

    // The family's program records the files it copied; they go last copied first.
    const std::string copyLog = platform::JoinPath(candidate, kCopyLog);
    std::ifstream in(copyLog, std::ios::binary);
    if (in && IsRealFolder(candidate)) {
        std::string text(kCopyLogSize, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(in.gcount()));
        Log(false, true, "mopwell path: %s", candidate.c_str());
        std::vector<std::string> lines;
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(from, std::min(end - from, kCopyLogLine));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            from = end + 1;
        }
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const std::size_t mark = line->find("File Copy:");
            if (mark == std::string::npos) continue;
            std::string path = line->substr(mark + 10);
            if (!path.empty() && path.front() == ' ') path.erase(0, 1);
            Log(false, true, "file: %s", std::string(platform::FileNamePart(path)).c_str());
            DeleteFile(path);
        }
        if (text.find('\n') != std::string::npos) {
            Log(false, true, "file: %s", copyLog.c_str());
            Log(false, true, "folder: %s", candidate.c_str());
            DeleteFile(copyLog);
            if (!folders.testMode) RemoveEmptyFolder(candidate);
        }
    }

    for (const std::string& item : ReadLogList(portalLog, "LocalSettings")) {
        const std::string path = platform::JoinPath(candidate, item);
        Log(false, true, "file: %s", path.c_str());
        if (EntryStaysInside(item))
            DeleteFile(path);
        else
            Log(false, false, "Refused (outside the installation): %s", path.c_str());
    }

    const std::string userLog = platform::JoinPath(candidate, kUserFolderLog);
    const platform::ProfileDocument log = platform::CachedProfile(userLog);
    if (log.GetInt("System", "Version", 0) > 0) {
        const std::string named = log.GetString("System", "Path", "");
        if (named != candidate) {
            Log(false, false, "Different path: %s != %s", named.c_str(), candidate.c_str());
        } else {
            for (const std::string& item : ReadLogList(userLog, "File")) {
                const std::string path = platform::JoinPath(candidate, item);
                Log(false, true, "file: %s", path.c_str());
                DeleteFile(path);
            }
            for (const std::string& item : ReadLogList(userLog, "Folder")) {
                const std::string path = platform::JoinPath(candidate, item);
                Log(false, true, "folder: %s", path.c_str());
                DeleteFile(platform::JoinPath(path, kDataFolderMark));
                RemoveFolder(path);
            }
        }
    } else {
        Log(false, true, "Log file not found.");
    }

    Log(false, true, "file: %s", userLog.c_str());
    Log(false, true, "folder: %s", candidate.c_str());
    DeleteFile(platform::JoinPath(candidate, kDataFolderMark));
    DeleteFile(userLog);
    if (!folders.testMode) RemoveEmptyFolder(candidate);

    // The product's and the company's folders above it go too, when nothing else is in them.
    if (platform::FileNamePart(candidate) != portal.localFolderVersion) return;
    const std::string product(platform::FolderPart(candidate));
    Log(false, true, "folder: %s", product.c_str());
    if (!folders.testMode) RemoveEmptyFolder(product);
    if (platform::FileNamePart(product) != portal.localFolderProduct) return;
    const std::string company(platform::FolderPart(product));
    Log(false, true, "folder: %s", company.c_str());
    if (!folders.testMode) RemoveEmptyFolder(company);
}

}  // namespace setup
