/*
 * String helpers for paths split at kPathSeparator: joining, splitting into folder and name,
 * testing for an absolute path, and comparing while folding ASCII letters only.
 */
#include "platform/paths.h"

namespace platform {

namespace {

char FoldAscii(char c) {
    // Only A to Z fold; every other byte compares exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // The separator is added only when missing: "a/" and "b" give "a/b", and an empty folder gives
    // the bare name.
    if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
    path += name;
    return path;
}

std::string FileInFolder(std::string_view folder, std::string_view name) {
    // Unlike JoinPath, an empty folder gives an empty path.
    return folder.empty() ? std::string() : JoinPath(folder, name);
}

std::string_view FileNamePart(std::string_view path) {
    std::size_t last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view FolderPart(std::string_view path) {
    std::size_t last = path.rfind(kPathSeparator);
    // "/x" gives an empty folder part, not "/".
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

}  // namespace platform
