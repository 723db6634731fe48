/*
 * Checks ThreadCount against the environment variable: unset, it gives the core count; then each
 * text in the table is set and read back, and texts that are not whole numbers from 1 to 256 fall
 * back to that core count.
 */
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
    // Unsets the variable so later tests see the core count.
    unsetenv(platform::kThreadsVariable);
}

}  // namespace
