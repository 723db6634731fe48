/*
 * Checks names read from scripts and logs by splitting them at a separator and refusing empty, "."
 * and ".." parts, reads a log's numbered list through the cached profile, and reads the text
 * stored in a symbolic link.
 */
#include "setup/common/install_logs.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "setup/common/setup_script.h"

namespace setup {

namespace {

// Every part between separators is a plain name.
bool PlainParts(std::string_view text, char separator) {
    std::size_t from = 0;
    // Going up to size itself makes a trailing separator yield a last empty part: "a/b/" fails,
    // and so does an empty text.
    while (from <= text.size()) {
        std::size_t end = text.find(separator, from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(from, end - from);
        if (part.empty() || part == "." || part == "..") return false;
        from = end + 1;
    }
    return true;
}

}  // namespace

bool EntryStaysInside(std::string_view name) {
    return !name.empty() && !platform::IsAbsolutePath(name) && PlainParts(name, platform::kPathSeparator);
}

bool PlainName(std::string_view name) {
    return EntryStaysInside(name) && name.find(platform::kPathSeparator) == std::string_view::npos;
}

bool SafeKeyPath(std::string_view path) {
    // "SOFTWARE\" alone fails, since its empty last level is refused; the prefix match is
    // case-sensitive.
    return path.starts_with("SOFTWARE\\") && PlainParts(path, '\\');
}

bool SafeKeyName(std::string_view name) {
    // Without a backslash the whole name is the single part, so this refuses only "", "." and
    // "..".
    return name.find('\\') == std::string_view::npos && PlainParts(name, '\\');
}

std::vector<std::string> ReadLogList(const std::string& logPath, const std::string& list) {
    const platform::ProfileDocument log = platform::CachedProfile(logPath);
    // A negative or missing count gives no items; a missing ItemN gives an empty string in its
    // place.
    const int count = std::min(log.GetInt(list, "NumberOfItem", 0), kMaxListItems);
    std::vector<std::string> items;
    for (int n = 1; n <= count; ++n)
        items.push_back(log.GetString(list, "Item" + std::to_string(n), ""));
    return items;
}

std::string LinkTarget(const std::string& path) {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink does not end the text with a zero and cuts a long target silently, so a result that
    // fills the buffer is treated as no link.
    if (n <= 0 || std::size_t(n) >= buffer.size()) return "";
    return std::string(buffer.data(), std::size_t(n));
}

}  // namespace setup
