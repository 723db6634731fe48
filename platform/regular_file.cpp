/*
 * Opens only regular files. OpenRegularFile checks the path with stat, opens it without waiting,
 * checks the open descriptor again with fstat and then clears O_NONBLOCK. The stream and
 * whole-file readers build on that descriptor, and NonFileKind names what a refused path is.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

bool CheckRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return true;
    // A folder gets EISDIR; a pipe, device, socket or any other non-regular kind gets EINVAL.
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

}  // namespace

int OpenRegularFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !CheckRegular(st)) return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !CheckRegular(st)) {
        // close may overwrite errno, so the reason from fstat or CheckRegular is kept and put
        // back.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag goes so that nothing downstream sees it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularStream(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

bool ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    char chunk[65536];
    ssize_t n;
    // The loop ends at end of file (n == 0) or on a read error other than EINTR; an interrupted
    // read is tried again.
    while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) bytes.append(chunk, std::size_t(n));
    const int saved = errno;
    close(fd);
    errno = saved;
    return n == 0;
}

std::string NonFileKind(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

}  // namespace platform
