/*
 * Checks in a forked child, once per signal, that a file held by RemovedOnInterrupt is removed
 * when the signal arrives. A file whose holder was already destroyed, and a file never held, must
 * both stay, and the child must still end by that signal.
 */
#include "platform/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testdata/temp_folder.h"

namespace {

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

TEST(TemporaryFiles, AnInterruptedProgramRemovesTheFilesItHolds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const std::string held = folder / ".part", released = folder / ".done", other = folder / "other";
        for (const std::string& path : {held, released, other})
            WriteFile(path, "x");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const platform::RemovedOnInterrupt holding(held);
            { const platform::RemovedOnInterrupt done(released); }
            // _exit is reached only if the handler did not end the process.
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the program still ends by the signal";
        EXPECT_FALSE(Exists(held));
        EXPECT_TRUE(Exists(released)) << "a file no longer held is the writer's own again";
        EXPECT_TRUE(Exists(other));
    }
}

}  // namespace
