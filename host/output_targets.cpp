/*
 * Decides whether a run's output names collide with its inputs or with each other by comparing one
 * file identity per path, and writes text outputs. Regular or missing files are handed to the
 * platform's whole-file replace, while pipes and character devices are opened and written as
 * streams.
 */
#include "host/output_targets.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replace.h"
#include "platform/paths.h"

namespace {}  // namespace

std::string FileIdentity(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::string target;
    if (!platform::ResolveFileLinks(path, target)) target = path;
    std::string folder(platform::FolderPart(target));
    // A bare name such as "out.txt" resolves against the current folder, giving that folder's real
    // path joined with "out.txt".
    if (folder.empty()) folder = target.starts_with('/') ? "/" : ".";
    char* real = realpath(folder.c_str(), nullptr);
    std::string identity =
        platform::JoinPath(real ? real : folder, std::string(platform::FileNamePart(target)));
    free(real);
    return identity;
}

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes ends the loop as a failure rather than spinning.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

bool TargetsDistinct(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& targets,
                     std::string& error) {
    std::vector<std::pair<std::string, const NamedFile*>> seen;
    for (const NamedFile& input : inputs)
        if (!input.path.empty()) seen.emplace_back(FileIdentity(input.path), &input);
    for (const NamedFile& target : targets) {
        if (target.path.empty()) continue;
        const std::string identity = FileIdentity(target.path);
        for (const auto& [other, file] : seen)
            if (other == identity) {
                error = "cannot write " + target.path + " (" + target.role + "): it is the same file as " +
                        file->path + " (" + file->role + ")";
                return false;
            }
        // A stream (a terminal, a pipe) may take several texts in turn.
        struct stat st;
        // A stream is still checked against the inputs and the earlier targets above; it is only
        // kept out of the list that later targets are matched against.
        if (stat(target.path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) continue;
        seen.emplace_back(identity, &target);
    }
    return true;
}

bool WriteTextOutput(const std::string& path, const std::string& text) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return platform::ReplaceFileContents(path, text);
    // A pipe nobody reads would hold the run for good: opened without waiting, it refuses (ENXIO).
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // Non-blocking mode is cleared once the open succeeds, so writes wait for the reader instead
    // of failing with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok = WriteAll(fd, text);
    // close could overwrite errno, so the write's reason is saved and restored for the caller.
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}
