// For tests of what an ordinary user may not do (the superuser may write into any folder): runs `body`
// in a child process that gives up its rights when it has them, after handing `folder` and everything in
// it to user nobody. The child's exit status is the body's result: 0 for success, any other number says
// which check failed.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

template <typename Body>
int AsOrdinaryUser(const std::string& folder, Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
                if (lchown(entry.path().c_str(), 65534, 65534) != 0) _exit(90);
            if (chown(folder.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(91);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}
