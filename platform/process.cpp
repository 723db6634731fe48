/*
 * Starts a child through posix_spawnp: a null-terminated argv is built from the strings, file
 * actions point descriptors 0 to 2 at /dev/null, close everything from 3 up and optionally change
 * into `folder`, and an attribute puts the child in a new session.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform {

pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& folder) {
    if (arguments.empty() || arguments[0].empty()) return -1;
    // A relative program path names a file seen from here; the child only starts in `folder`.
    std::string program = arguments[0];
    // The child changes folder before it runs the program, so a relative path containing '/' is
    // made absolute against the caller's folder. Example: "sub/prog.sh" from /r becomes
    // "/r/sub/prog.sh". A bare name is left for the PATH search.
    if (program[0] != '/' && program.find('/') != std::string::npos) {
        char here[4096];
        if (!getcwd(here, sizeof here)) return -1;
        program = std::string(here) + "/" + program;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // argv borrows the strings of `arguments` and must end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // The chain stops at the first failing step, and the child is then never started.
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
              posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
              (folder.empty() || posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0) &&
              posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
    pid_t pid = -1;
    // posix_spawnp reports failure with a nonzero error number, which becomes -1 here.
    if (ok && posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace platform
