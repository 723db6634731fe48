#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
    script += "printf '%s\\n' \"$(pwd)\" \"$in\" \"$out$leaked\" > report";
    pid_t pid = platform::StartProcess({"sh", "-c", script}, root.Path());
    ASSERT_GT(pid, 0);
    int status = -1;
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

}  // namespace
