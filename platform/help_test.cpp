#include "platform/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(Help, PageReplacesTheExtension) {
    EXPECT_EQ(platform::HelpPage("/opt/Sheenova/Shader.chm"), "/opt/Sheenova/Shader.html");
    EXPECT_EQ(platform::HelpPage("/opt/v1.2/Shader"), "/opt/v1.2/Shader.html");
}

// A folder with a help page and a stand-in xdg-open that writes down what it was asked to open.
class OpenHelp : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sheenova-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ + "/bin");
        fs::create_directories(folder_ + "/my help");
        std::ofstream(folder_ + "/my help/Shader.html") << "<html></html>";
        const std::string opener = folder_ + "/bin/xdg-open";
        // It also adds every page it was asked for to "asked", so that a viewer that should not have
        // been started shows there.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << folder_ << "/asked\"\n"
                              << "printf '%s' \"$1\" > \"" << folder_ << "/opened.tmp\"\nmv \"" << folder_
                              << "/opened.tmp\" \"" << folder_ << "/opened\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", (folder_ + "/bin:/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(folder_);
    }
    std::string Opened() {
        for (int i = 0; i < 500 && !fs::exists(folder_ + "/opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(folder_ + "/opened");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string folder_;
    std::string savedPath_;
};

TEST_F(OpenHelp, OpensThePageAtItsContext) {
    ASSERT_TRUE(platform::OpenHelp(folder_ + "/my help/Shader.chm", 1000));
    EXPECT_EQ(Opened(), "file://" + folder_ + "/my%20help/Shader.html#context-1000");
}

TEST_F(OpenHelp, FailsQuietlyWithoutPageOrViewer) {
    testing::internal::CaptureStderr();
    // A missing page starts no viewer: the only page the stand-in is ever asked for is the one that
    // exists, asked for after it.
    EXPECT_FALSE(platform::OpenHelp(folder_ + "/Missing.chm", 0));
    ASSERT_TRUE(platform::OpenHelp(folder_ + "/my help/Shader.chm", 0));
    const std::string page = "file://" + folder_ + "/my%20help/Shader.html";
    EXPECT_EQ(Opened(), page);
    std::ifstream asked(folder_ + "/asked");
    std::stringstream lines;
    lines << asked.rdbuf();
    EXPECT_EQ(lines.str(), page + "\n");
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(platform::OpenHelp(folder_ + "/my help/Shader.chm", 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is printed";
}

// A viewer that reports a failure (xdg-open without a browser to hand the page to) is told through the
// pipe; one that succeeds closes it without a word.
TEST_F(OpenHelp, TellsWhenTheViewerFails) {
    const auto outcome = [&](const char* exitStatus) {
        std::ofstream(folder_ + "/bin/xdg-open") << "#!/bin/sh\nexit " << exitStatus << "\n";
        int failure = -1;
        EXPECT_TRUE(platform::OpenHelp(folder_ + "/my help/Shader.chm", 0, &failure));
        EXPECT_GE(failure, 0);
        std::string said;
        char c;
        while (read(failure, &c, 1) == 1)
            said += c;
        close(failure);
        return said;
    };
    EXPECT_EQ(outcome("3"), "x");
    EXPECT_EQ(outcome("0"), "");
    int failure = 7;
    EXPECT_FALSE(platform::OpenHelp(folder_ + "/Missing.chm", 0, &failure));
    EXPECT_EQ(failure, -1) << "nothing started, nothing to watch";
}

}  // namespace
