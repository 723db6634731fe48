/*
 * Runs real children and checks the results through files they write. A shell script reads its
 * working folder and the targets of its descriptors from /proc, then writes them to a report. The
 * second test starts a program by a relative path that exists only from the caller's folder.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/test_root.h"

namespace {

TEST(Process, StartsHiddenInItsFolderWithoutInheritedFiles) {
    platform::TestRoot root;
    // A descriptor the parent leaves inheritable on purpose.
    int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    std::string script = "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); leaked=; ";
    script += "[ -e /proc/$$/fd/" + std::to_string(open) + " ] && leaked=leaked; ";
    // Expected lines: the working folder, the target of input, and the target of output with
    // "leaked" added if the descriptor was seen.
    script += "printf '%s\\n' \"$(pwd)\" \"$in\" \"$out$leaked\" > report";
    pid_t pid = platform::StartProcess({"sh", "-c", script}, root.Path());
    ASSERT_GT(pid, 0);
    int status = -1;
    // Waiting first means the report is complete when it is read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(open);

    std::ifstream in(root.Path() + "/report");
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_EQ(report.str(), root.Path() + "\n/dev/null\n/dev/null\n");

    EXPECT_EQ(platform::StartProcess({"/no/such/program"}), -1);
    EXPECT_EQ(platform::StartProcess({}), -1);
}

TEST(Process, ARelativeProgramIsFoundFromTheCallersFolder) {
    platform::TestRoot root;
    const std::string sub = root.Path() + "/sub", other = root.Path() + "/other";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    std::ofstream(sub + "/prog.sh") << "#!/bin/sh\necho ran > out\n";
    ASSERT_EQ(chmod((sub + "/prog.sh").c_str(), 0700), 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The child runs in `other`, where no "sub" exists, so the program can start only if its path
    // was resolved from here.
    ASSERT_EQ(chdir(root.Path().c_str()), 0);
    const pid_t pid = platform::StartProcess({"sub/prog.sh"}, other);
    // Restored before any ASSERT can leave the test, so later tests keep their folder.
    EXPECT_EQ(chdir(here), 0);
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(std::ifstream(other + "/out").good());  // it ran, in its own folder
}

}  // namespace
