// Starting another program: hidden (no terminal input or output), inheriting no open files of its
// parent, in its own session so that it outlives the parent.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Starts `arguments[0]` (searched in PATH when it holds no '/') with the arguments, in `folder` (the
// current directory when empty). Standard input, output and error are /dev/null; no other descriptor
// is passed on. Returns the child's process id, or -1 when it could not be started.
pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& folder = "");

}  // namespace platform
