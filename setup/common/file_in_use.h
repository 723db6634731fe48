// Whether a running program of the family keeps a file open: those programs hold a shared lock on the
// files they use, so a refused exclusive lock means "in use". A file this user may not write is no
// reason to wait (it is replaced through a new file, never written in place).
#pragma once

#include <string>

namespace setup {

bool FileHeldOpen(const std::string& path);

}  // namespace setup
