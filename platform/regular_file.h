// Reading only what is a file: a pipe blocks a reader until someone writes to it and a device may
// never end, so readers of user-given paths open plain files only. The path is checked first (opening
// some devices already does something), then opened without waiting and checked again on the open
// file, in case the name was swapped in between.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// A descriptor open for reading on the regular file `path` (links followed), or -1 with errno set:
// EISDIR for a folder, EINVAL for a pipe, device or socket, else the system's reason.
int OpenRegularFile(const std::string& path);
// The same as a stdio stream ("rb"), or nullptr with errno set.
std::FILE* OpenRegularStream(const std::string& path);
// The whole file; false (errno set) when it is not a regular file or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& bytes);

// What `path` names when it is neither missing nor a regular file, for messages: "a folder",
// "a pipe", "a device", "a socket"; empty for a regular file or a path that cannot be looked at.
std::string NonFileKind(const std::string& path);

}  // namespace platform
