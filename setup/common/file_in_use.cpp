/*
 * Probes for a holder with a non-blocking exclusive flock, closing the descriptor at once.
 */
#include "setup/common/file_in_use.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace setup {

bool FileHeldOpen(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // An unopenable file, a symbolic link included, counts as not held.
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

}  // namespace setup
