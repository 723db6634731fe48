/*
 * Checks that the monitor posts each distinct scaled value once and pumps messages on every step,
 * and that the cancel flag is read only when a sink is set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/progress_monitor.h"

namespace {

// Records every posted value and counts pumps, and checks that the message id and the pump count
// of 10 are the ones Step passes on.
struct RecordingSink : ProgressSink {
    std::vector<int> posted;
    int pumps = 0;
    void Post(int messageId, int value) override {
        EXPECT_EQ(messageId, 2026);
        posted.push_back(value);
    }
    void PumpMessages(int more) override {
        EXPECT_EQ(more, 10);
        ++pumps;
    }
};

TEST(ProgressMonitor, PostsEachValueOnce) {
    RecordingSink sink;
    int cancel = 0;
    ProgressMonitor m;
    m.SetProgress(&sink, 2026, &cancel);
    // The value is 10 + 10 * index / 1000, so 11 first appears at index 100 and 20 at index 1000;
    // last_ starts at 9, so 10 is posted at index 1.
    m.Begin(10, 20, 1000);  // many more steps than values
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(m.Continue());
    EXPECT_EQ(sink.posted, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(sink.pumps, 1000);
    m.Continue();  // the index stops at the last step: nothing new is posted
    EXPECT_EQ(sink.posted.size(), 11u);
}

TEST(ProgressMonitor, CancelOnlyWithASink) {
    int cancel = 1;
    ProgressMonitor m;
    m.SetProgress(nullptr, 2026, &cancel);
    // A step count of 0 is clamped to 1 by Begin.
    m.Begin(0, 100, 0);
    EXPECT_TRUE(m.Continue());  // no sink: no cancel check

    RecordingSink sink;
    m.SetProgress(&sink, 2026, &cancel);
    m.Begin(0, 100, 4);
    // Index 1 of 4 gives 0 + 100 * 1 / 4 = 25, which is posted before the set flag turns Step's
    // result into 0.
    EXPECT_FALSE(m.Continue());
    EXPECT_EQ(sink.posted, (std::vector<int>{25}));
}

}  // namespace
