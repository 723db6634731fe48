/*
 * Implements NamedMutex with one lock file per name. LockPath escapes the name into a file under
 * the runtime folder. Create opens or makes that file and takes a non-blocking exclusive flock on
 * it. Close drops the descriptor, which ends the lock.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_folders.h"

namespace platform {

std::string NamedMutex::LockPath(std::string_view name) {
    const std::string runtime = RuntimeFolder();
    if (runtime.empty()) return "";
    static const char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || (c == '.' && !file.empty());
        if (plain) {
            file += char(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 15];
        }
    }
    return runtime + "/mutex/" + file + ".lock";
}

NamedMutex::Result NamedMutex::Create(std::string_view name) {
    // A Create on an object that already holds a mutex gives that one up first.
    Close();
    const std::string path = LockPath(name);
    if (path.empty() || !MakeFolders(path.substr(0, path.rfind('/')), 0700)) return Result::Failed;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    int rc;
    // Retried on EINTR so a signal is not mistaken for a failure.
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK means another descriptor holds the lock; the descriptor is closed in both
        // cases, so a refused Create holds nothing.
        const bool taken = errno == EWOULDBLOCK;
        close(fd);
        return taken ? Result::AlreadyExists : Result::Failed;
    }
    fd_ = fd;
    return Result::Created;
}

void NamedMutex::Close() {
    // The file stays: removing it could let a second holder lock a fresh file while a third still
    // holds the old one.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace platform
