#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

// Linux follows at most 40 links in one path; a longer chain is a circle or an attack.
constexpr int kMaxLinks = 40;

// The folder holding `path`, as a path that can be joined with a name.
std::string FolderOf(const std::string& path) {
    const std::string_view folder = FolderPart(path);
    if (!folder.empty()) return std::string(folder);
    return IsAbsolutePath(path) ? "/" : ".";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Makes the rename (or creation) of a name in `folder` reach the disk.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The existing file is overwritten where it is: its folder takes no temporary file.
bool WriteInPlace(const std::string& target, std::string_view bytes) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Room for the new contents first: a full disk fails here, before a byte of the file changes.
    int reserve = 0;
    if (fstat(fd, &st) == 0 && off_t(bytes.size()) > st.st_size)
        reserve = posix_fallocate(fd, 0, off_t(bytes.size()));
    // File systems without reservation answer EOPNOTSUPP; writing then is all that can be done.
    bool ok = reserve == 0 || reserve == EOPNOTSUPP || reserve == EINVAL;
    if (!ok) errno = reserve;
    ok = ok && WriteAll(fd, bytes) && ftruncate(fd, off_t(bytes.size())) == 0 && fsync(fd) == 0;
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (!ok && errno == 0) errno = saved;
    return ok;
}

}  // namespace

bool ResolveFileLinks(const std::string& path, std::string& target) {
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            target = current;  // nothing there yet: this is the file to make
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        std::vector<char> link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (std::size_t(n) >= link.size()) {  // the link changed while it was read
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string text(link.data(), std::size_t(n));
        current = IsAbsolutePath(text) ? text : JoinPath(FolderOf(current), text);
    }
    errno = ELOOP;
    return false;
}

namespace {

// Fills the temporary file: through its descriptor, or by its name for writers that open it themselves.
using Fill = std::function<bool(int fd, const std::string& temporary)>;

// The contents a writer put in a file by its name, read back; for the in-place write.
bool WrittenBytes(const Fill& fill, std::string_view suffix, std::string& bytes) {
    const char* folder = std::getenv("TMPDIR");
    std::string temp =
        JoinPath(folder && *folder ? folder : "/tmp", ".sheenova-XXXXXX" + std::string(suffix));
    std::optional<RemovedOnInterrupt> removed;
    int fd = -1;
    {
        const InterruptsHeldBack held;
        fd = mkostemps(temp.data(), int(suffix.size()), O_CLOEXEC);
        if (fd >= 0) removed.emplace(temp);
    }
    if (fd < 0) return false;
    bool ok = fill(fd, temp);
    close(fd);
    ok = ok && ReadRegularFile(temp, bytes);
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return ok;
}

bool Replace(const std::string& path, const Fill& fill, std::string_view inPlaceBytes, bool byName,
             const ReplaceOptions& options) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string target;
    if (!ResolveFileLinks(path, target)) return false;
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // The read-only mark counts for everybody, the superuser included.
        if ((st.st_mode & 0222) == 0) {
            errno = EACCES;
            return false;
        }
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    }

    const std::string folder = FolderOf(target);
    std::string temp =
        JoinPath(folder, std::string(options.tempPrefix) + "XXXXXX" + std::string(options.tempSuffix));
    // An interrupted program leaves no temporary file behind: it is held for removal as it is made.
    std::optional<RemovedOnInterrupt> removed;
    int fd = -1;
    {
        const InterruptsHeldBack held;
        fd = mkostemps(temp.data(), int(options.tempSuffix.size()), O_CLOEXEC);
        if (fd >= 0) removed.emplace(temp);
    }
    if (fd < 0) {
        // A folder that takes no new name still lets its writable files be written.
        if (!exists || (errno != EACCES && errno != EPERM)) return false;
        if (!byName) return WriteInPlace(target, inPlaceBytes);
        std::string bytes;
        return WrittenBytes(fill, options.tempSuffix, bytes) && WriteInPlace(target, bytes);
    }
    bool ok = fill(fd, temp);
    if (exists) {
        // The owner first (changing it clears set-id bits), then the permissions. Only a privileged
        // process may give the file back to its owner; anyone else keeps the file as their own.
        if (st.st_uid != geteuid() || st.st_gid != getegid()) {
            if (fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Not permitted: the replaced file belongs to the writer from now on.
            }
        }
        ok = ok && fchmod(fd, st.st_mode & 07777) == 0;
    } else {
        ok = ok && fchmod(fd, options.newFileMode) == 0;
    }
    ok = ok && fsync(fd) == 0;
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) {
        SyncFolder(folder);
        return true;
    }
    if (ok) saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
    return Replace(
        path, [bytes](int fd, const std::string&) { return WriteAll(fd, bytes); }, bytes, false, options);
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(const std::string& temporary)>& write,
                     const ReplaceOptions& options) {
    return Replace(
        path, [&write](int, const std::string& temporary) { return write(temporary); }, {}, true, options);
}

}  // namespace platform
