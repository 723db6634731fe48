// The files a run writes besides reading its input: none may be another of them or an input, and text
// goes to a file through the safe writer (links followed, mode and owner kept, read-only refused,
// synced, replaced whole) or to a pipe or terminal as a stream, which is never replaced.
#pragma once

#include <string>
#include <vector>

struct NamedFile {
    std::string path;
    std::string role;  // for messages: "the input", "the output", "--record"
};

// The first target that is the same file as an input or an earlier target (by device and inode where
// it exists, else by its resolved folder and name); false with the reason in `error`.
bool TargetsDistinct(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& targets,
                     std::string& error);

// What tells two names of one file apart from two files: the device and inode of an existing file, else
// the path the file will be made at, its folder's links resolved.
std::string FileIdentity(const std::string& path);

// Writes `text` to `path`; false with errno telling why.
bool WriteTextOutput(const std::string& path, const std::string& text);
