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

// At most 64000 bytes of the copy log are read; anything after them is ignored.
constexpr std::size_t kCopyLogSize = 64000;
// Each copy-log line is cut to its first 259 characters before it is searched.
constexpr std::size_t kCopyLogLine = 259;
constexpr const char* kCopyLog = "Mopwell.log";
constexpr const char* kUserFolderLog = "LocalUserFolder.log";
// A marker file inside each data folder, deleted before that folder is removed.
constexpr const char* kDataFolderMark = "DataFolder";

// lstat does not follow links, so a link counts as existing even when its target is missing.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Because lstat does not follow links, a link to a folder is not a real folder, and data reached
// through a link is never removed.
bool IsRealFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `path` is a regular file (not a link) owned by `owner` or by the administrator: only such a
// log is read, so that nobody can plant a list of files for another user's removal to delete.
bool OwnLog(const std::string& path, uid_t owner) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == owner || st.st_uid == 0);
}

}  // namespace

// The effective user's name from the password database, then USER, then LOGNAME. An empty result
// makes RemoveUserData stop before deleting anything.
std::string CurrentUserName() {
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name && *user->pw_name)
        return user->pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

// Without a sandbox, the homes come from the password database. With one, they are every real
// folder in ROOT/home whose name does not start with a dot, with the folder's owner as the user. A
// missing ROOT/home gives no homes.
std::vector<UserHome> UserHomes(const std::string& sandbox) {
    std::vector<UserHome> homes;
    if (!sandbox.empty()) {
        // In a sandbox ROOT/home holds the other users' homes.
        const std::string root = platform::JoinPath(sandbox, "home");
        DIR* dir = opendir(root.c_str());
        if (!dir) return homes;
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const std::string home = platform::JoinPath(root, e->d_name);
            struct stat st;
            if (lstat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) homes.push_back({home, st.st_uid});
        }
        closedir(dir);
        // Sorted by path, so the users are handled in a fixed order whatever order readdir
        // returned.
        std::sort(homes.begin(), homes.end(),
                  [](const UserHome& a, const UserHome& b) { return a.home < b.home; });
        return homes;
    }
    // The password database names the real users; a home counts only when it is a folder of its own
    // user, so a folder anyone can make (such as /tmp/...) never stands for a user's home.
    setpwent();
    while (const passwd* entry = getpwent()) {
        // Entries with no home, a relative home or the root folder as home are skipped.
        if (!entry->pw_dir || !platform::IsAbsolutePath(entry->pw_dir) || std::string(entry->pw_dir) == "/")
            continue;
        struct stat st;
        if (stat(entry->pw_dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == entry->pw_uid)
            homes.push_back({entry->pw_dir, entry->pw_uid});
    }
    endpwent();
    return homes;
}

// The current user's folder always comes first. Example: localAppData "/home/ann/.local/share",
// currentHome "/home/ann" and localDataFolder "P/1" give userPart ".local/share", so each home H
// adds H/.local/share/P/1. A localAppData outside the home, such as "/home/annex/x" for the home
// "/home/ann", yields only the first candidate.
std::vector<UserDataFolder> UserDataCandidates(const std::string& localAppData,
                                               const std::string& currentHome, uid_t currentUser,
                                               const std::vector<UserHome>& homes,
                                               const std::string& localDataFolder) {
    std::vector<UserDataFolder> candidates{{platform::JoinPath(localAppData, localDataFolder), currentUser}};
    // The data folder's place inside the current user's home gives its place inside every other home.
    if (!platform::IsAbsolutePath(currentHome) || localAppData.size() <= currentHome.size() ||
        localAppData.compare(0, currentHome.size(), currentHome) != 0 ||
        (currentHome.back() != '/' && localAppData[currentHome.size()] != '/'))
        return candidates;
    std::string userPart = localAppData.substr(currentHome.size());
    while (!userPart.empty() && userPart.front() == '/')
        userPart.erase(0, 1);
    for (const UserHome& home : homes) {
        std::string path = home.home;
        if (!userPart.empty()) path = platform::JoinPath(path, userPart);
        path = platform::JoinPath(path, localDataFolder);
        // The current user's own home appears in `homes` too, so its path is not added a second
        // time; only its owner is taken from the home.
        const auto same = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const UserDataFolder& c) { return c.path == path; });
        if (same == candidates.end())
            candidates.push_back({path, home.uid});
        else
            same->owner = home.uid;  // the folder's user, also when another account runs the removal
    }
    return candidates;
}

void RemovalSession::RemoveUserData() {
    // Without a local app data folder, no user's data folder can be found, so nothing is removed
    // beyond the logged failure.
    if (shell.localAppData.empty()) {
        Log(false, false, "SHGetSpecialFolderLocation Failed.");
        return;
    }
    const std::string user = CurrentUserName();
    if (user.empty()) {
        Log(false, false, "GetUserName Failed.");
        return;
    }
    // In a sandbox, the sandbox root stands in for the current user's home, and the other homes
    // come from ROOT/home.
    const std::string sandbox = platform::SheenovaRoot();
    for (const UserDataFolder& candidate :
         UserDataCandidates(shell.localAppData, sandbox.empty() ? platform::HomeFolder() : sandbox, geteuid(),
                            UserHomes(sandbox), localDataFolder))
        if (IsRealFolder(candidate.path)) RemoveUserFolder(candidate.path, candidate.owner);
}

void RemovalSession::RemoveUserFolder(const std::string& candidate, uid_t owner) {
    // Only the user's own folder: its logs are the user's, so they must not reach the installation's
    // other folders.
    RemovalScope userScope;
    userScope.Allow(candidate);
    ScopeInUse inUse(*this, userScope);
    Log(false, true, "path: %s", candidate.c_str());

    // The family's program records the files it copied; they go last copied first.
    const std::string copyLog = platform::JoinPath(candidate, kCopyLog);
    std::ifstream in;
    // Only the folder owner's own copy log is read. An existing log of someone else, or a link, is
    // refused and logged, and its list is skipped.
    if (OwnLog(copyLog, owner))
        in.open(copyLog, std::ios::binary);
    else if (Exists(copyLog))
        Log(false, false, "Refused (not the user's own): %s", copyLog.c_str());
    // The folder is checked again just before it is used.
    if (in && IsRealFolder(candidate)) {
        std::string text(kCopyLogSize, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        // gcount gives the number of bytes actually read, so a log shorter than 64000 bytes
        // shrinks the text to its real length.
        text.resize(std::size_t(in.gcount()));
        Log(false, true, "mopwell path: %s", candidate.c_str());
        std::vector<std::string> lines;
        std::size_t from = 0;
        // Splits on '\n' and drops one trailing '\r', so "A\r\nB" gives "A" and "B"; a last line
        // without a newline is still kept.
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(from, std::min(end - from, kCopyLogLine));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            from = end + 1;
        }
        // Walked from the end, so the file copied last is deleted first.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const std::size_t mark = line->find("File Copy:");
            if (mark == std::string::npos) continue;
            // The path follows the 10 characters of "File Copy:", with one leading space removed:
            // "File Copy: /x/a.dat" gives "/x/a.dat".
            std::string path = line->substr(mark + 10);
            if (!path.empty() && path.front() == ' ') path.erase(0, 1);
            Log(false, true, "file: %s", std::string(platform::FileNamePart(path)).c_str());
            DeleteFile(path);
        }
        // The copy log and its folder are only removed when the text holds a newline, so a log
        // with a single unterminated line stays.
        if (text.find('\n') != std::string::npos) {
            Log(false, true, "file: %s", copyLog.c_str());
            Log(false, true, "folder: %s", candidate.c_str());
            DeleteFile(copyLog);
            if (!folders.testMode) RemoveEmptyFolder(candidate);
        }
    }

    // The portal log's LocalSettings entries are joined to this folder. Any entry for which
    // EntryStaysInside is false is refused and logged instead of deleted.
    for (const std::string& item : ReadLogList(portalLog, "LocalSettings")) {
        const std::string path = platform::JoinPath(candidate, item);
        Log(false, true, "file: %s", path.c_str());
        if (EntryStaysInside(item))
            DeleteFile(path);
        else
            Log(false, false, "Refused (outside the installation): %s", path.c_str());
    }

    const std::string userLog = platform::JoinPath(candidate, kUserFolderLog);
    platform::ProfileDocument log;
    // Only the owner's own user log is loaded. A refused or missing one leaves `log` unloaded, and
    // the else branch below is expected to log "Log file not found."
    if (OwnLog(userLog, owner))
        log = platform::CachedProfile(userLog);
    else if (Exists(userLog))
        Log(false, false, "Refused (not the user's own): %s", userLog.c_str());
    // A Version above 0 is required before any of the log's lists are trusted.
    if (log.GetInt("System", "Version", 0) > 0) {
        const std::string named = log.GetString("System", "Path", "");
        // The Path recorded in the log must equal this folder exactly, so a log copied from
        // another folder deletes nothing of its lists.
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
                // The marker goes first, before RemoveFolder is asked to remove the folder.
                DeleteFile(platform::JoinPath(path, kDataFolderMark));
                RemoveFolder(path);
            }
        }
    } else {
        Log(false, true, "Log file not found.");
    }

    // The marker, the user log and the folder itself are handled in every case, even when the log
    // was refused or named a different path.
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
