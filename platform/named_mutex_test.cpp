/*
 * Checks four things: a second holder is refused while the first holds a name, names differ by
 * case, LockPath escapes names, and a holder killed without closing releases the mutex. The
 * expected path shows the runtime folder lying under root.Path() + "/run".
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/test_root.h"

namespace {

using Result = platform::NamedMutex::Result;

TEST(NamedMutex, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    platform::TestRoot root;
    platform::NamedMutex first, second;
    EXPECT_EQ(first.Create("PemberlowUnInstaller"), Result::Created);
    // Separate open() calls give separate locks, so flock refuses even within one process.
    EXPECT_EQ(second.Create("PemberlowUnInstaller"), Result::AlreadyExists);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Create("pemberlowuninstaller"), Result::Created);  // names keep their case
    second.Close();
    first.Close();
    EXPECT_EQ(second.Create("PemberlowUnInstaller"), Result::Created);
    EXPECT_EQ(platform::NamedMutex::LockPath("Global\\a b/.."),
              root.Path() + "/run/mutex/Global%5Ca%20b%2F...lock");
}

TEST(NamedMutex, HolderThatEndsWithoutClosingReleasesIt) {
    platform::TestRoot root;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::NamedMutex held;
        char ok = held.Create("Crashing") == Result::Created ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        // The child keeps holding the lock until it is killed.
        pause();
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Create("Crashing"), Result::AlreadyExists);
    // SIGKILL skips Close, so the release comes from the descriptor closing with the process.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(mutex.Create("Crashing"), Result::Created);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
