// Path rules of this platform in one place: native '/' paths of at most a few hundred bytes, UTF-8,
// compared byte for byte with ASCII letters folded where paths are compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char kPathSeparator = '/';

// folder + separator + name; no second separator when the folder already ends with one. An empty
// folder gives the name itself (a relative path), never a name at the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// For callers that need a folder: `name` in `folder`, or empty when there is no folder, so that a
// missing folder never turns into the current folder or the root.
std::string FileInFolder(std::string_view folder, std::string_view name);

// The part after the last separator: the whole path when it has none.
std::string_view FileNamePart(std::string_view path);

// The part up to, not including, the last separator: empty when it has none.
std::string_view FolderPart(std::string_view path);

// True for a path that starts at the root; anything else is resolved against a folder.
bool IsAbsolutePath(std::string_view path);

// Equal after folding ASCII letters; other bytes (UTF-8 sequences included) must match exactly.
bool SamePathIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
