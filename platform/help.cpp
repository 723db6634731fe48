#include "platform/help.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/paths.h"

extern char** environ;

namespace platform {

namespace {

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool OnSearchPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && access(JoinPath(folder, program).c_str(), X_OK) == 0) return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

// A file URI: every byte but the unreserved ones and '/' is percent-encoded.
std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

std::string HelpPage(const std::string& helpFile) {
    std::string_view name = FileNamePart(helpFile);
    std::size_t dot = name.rfind('.');
    std::size_t keep = dot == std::string_view::npos ? helpFile.size() : helpFile.size() - name.size() + dot;
    return helpFile.substr(0, keep) + ".html";
}

bool OpenHelp(const std::string& helpFile, int context) {
    return OpenHelp(helpFile, context, nullptr);
}

bool OpenHelp(const std::string& helpFile, int context, int* failure) {
    if (failure) *failure = -1;
    std::string page = HelpPage(helpFile);
    if (!IsFile(page) || !OnSearchPath("xdg-open")) return false;
    std::string uri = FileUri(page);
    if (context != 0) uri += "#context-" + std::to_string(context);
    // The report: a pipe whose writing end the shell holds as descriptor 3 (the viewer itself never
    // gets it, so the end of the pipe comes with xdg-open's, not with the browser's).
    int ends[2] = {-1, -1};
    if (failure && pipe2(ends, O_CLOEXEC) != 0) failure = nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (failure) posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    // The shell starts the viewer in the background and ends at once, so the caller never waits for
    // the browser and leaves no child process behind.
    const char* script = failure ? "(xdg-open \"$1\" >/dev/null 2>&1 3>&- || printf x >&3) &"
                                 : "xdg-open \"$1\" >/dev/null 2>&1 &";
    const char* argv[] = {"sh", "-c", script, "sh", uri.c_str(), nullptr};
    pid_t pid = 0;
    const bool started =
        posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (failure) {
        close(ends[1]);
        if (started)
            *failure = ends[0];
        else
            close(ends[0]);
    }
    if (!started) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace platform
