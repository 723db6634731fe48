#include "platform/thread_count.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ThreadCountTest, ReadsTheEnvironmentAndFallsBackToTheCores) {
    const int cores = [] {
        unsetenv(platform::kThreadsVariable);
        return platform::ThreadCount();
    }();
    EXPECT_GE(cores, 1);
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"1", 1},      {"7", 7},    {"0", cores},   {"-2", cores},
                 {"3x", cores}, {"", cores}, {"1000", cores}};
    for (const auto& c : cases) {
        setenv(platform::kThreadsVariable, c.text, 1);
        EXPECT_EQ(platform::ThreadCount(), c.expected) << '"' << c.text << '"';
    }
    unsetenv(platform::kThreadsVariable);
}

TEST(ThreadCountTest, LayoutFollowsTheThreadsUnlessSetApart) {
    setenv(platform::kThreadsVariable, "1", 1);
    unsetenv(platform::kLayoutThreadsVariable);
    EXPECT_EQ(platform::LayoutThreadCount(), 1);
    for (const char* bad : {"0", "x", ""}) {
        setenv(platform::kLayoutThreadsVariable, bad, 1);
        EXPECT_EQ(platform::LayoutThreadCount(), 1) << '"' << bad << '"';
    }
    setenv(platform::kLayoutThreadsVariable, "4", 1);
    EXPECT_EQ(platform::LayoutThreadCount(), 4);
    EXPECT_EQ(platform::ThreadCount(), 1) << "the work keeps its own count";
    unsetenv(platform::kLayoutThreadsVariable);
    unsetenv(platform::kThreadsVariable);
}

}  // namespace
