// What the setup program leaves for the removal program: the names of the portal log, the title logs
// and the uninstall entry, the checks both programs apply to names read from scripts and logs, and the
// reading of a log's lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The portal log's file name.
constexpr const char* kPortalLogFile = "Installer.pl1";
constexpr const char* kTitleLogExtension = "tl1";
// The registry key holding every portal's uninstall entry.
constexpr const char* kUninstallRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A relative name without "." or ".." parts: joined to a folder, it stays inside that folder.
bool EntryStaysInside(std::string_view name);

// One plain file or folder name: EntryStaysInside and no separator.
bool PlainName(std::string_view name);

// A registry key path that a script may write and a log may name: below SOFTWARE, with no empty or
// relative level.
bool SafeKeyPath(std::string_view path);

// One level of a registry key path: not empty, no backslash, not "." or "..".
bool SafeKeyName(std::string_view name);

// The target a symbolic link names, as written in it; empty when `path` is no symbolic link.
std::string LinkTarget(const std::string& path);

// The items of a list of a log (NumberOfItem and Item1..ItemN), at most kMaxListItems of them.
std::vector<std::string> ReadLogList(const std::string& logPath, const std::string& list);

}  // namespace setup
