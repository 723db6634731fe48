/*
 * Checks WorkerPool::Run against a plain loop over the same range. Each index must reach exactly
 * one band, and progress must be posted and pumped on the calling thread, one step per item,
 * rising strictly to the end of the monitor's range. A cancel raised from inside a post makes Run
 * return false, and no band runs after it returns. An exception from one band reaches the caller
 * only once all bands have stopped. With a job scope installed, bands on worker threads run inside
 * it.
 */
#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/progress_monitor.h"

namespace {

// Records the posted values on the thread that runs the job, and cancels at a given value.
struct Sink : ProgressSink {
    // Captured when the sink is built, on the test's own thread, which is also the thread that
    // calls Run.
    std::thread::id caller = std::this_thread::get_id();
    std::vector<int> posted;
    int pumps = 0, cancelAt = 1000, cancel = 0;
    bool onCaller = true;
    void Post(int, int value) override {
        // Sticky: a single post from any other thread leaves this false for the rest of the run.
        onCaller = onCaller && std::this_thread::get_id() == caller;
        posted.push_back(value);
        // The monitor holds a pointer to this field, so setting it here is how the test cancels
        // from inside a post. With the default 1000 and a range of 0 to 100, it never fires.
        if (value >= cancelAt) cancel = 1;
    }
    void PumpMessages(int) override { ++pumps; }
};

TEST(WorkerPool, EveryItemOnceAndTheProgressOfAPlainLoop) {
    for (int threads : {1, 2, 7}) {
        for (int items : {0, 1, 5, 1000}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << items << " items");
            WorkerPool pool(threads);
            Sink sink;
            ProgressMonitor monitor;
            monitor.SetProgress(&sink, 1, &sink.cancel);
            monitor.Begin(0, 100, items);
            // Atomic counters, because bands run at once on several threads. The vector is sized
            // items + 3 so a range starting at 3 indexes it directly; a band that counted from
            // zero instead of `first` would leave the last indexes at 0.
            std::vector<std::atomic<int>> seen(items + 3);
            ASSERT_TRUE(pool.Run(3, 3 + items, monitor, items, [&](int first, int last) {
                for (int i = first; i < last; ++i)
                    ++seen[i];
            }));
            for (int i = 3; i < 3 + items; ++i)
                EXPECT_EQ(seen[i].load(), 1) << i;
            // One step per item, posted and pumped by the thread that ran the job.
            EXPECT_EQ(sink.pumps, items);
            EXPECT_TRUE(sink.onCaller);
            // back() needs at least one post, so only non-empty runs are checked for it.
            if (items > 0) {
                EXPECT_EQ(sink.posted.back(), 100);
                for (std::size_t i = 1; i < sink.posted.size(); ++i)
                    EXPECT_LT(sink.posted[i - 1], sink.posted[i]);
            }
        }
    }
}

// True only while the job scope installed below is running a band on the current thread.
thread_local bool t_inJobScope = false;

TEST(WorkerPool, CancelAndFailuresStopTheJobAndThePoolGoesOn) {
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkerPool pool(threads);
        // The pool hands each band to this wrapper as a plain function and context. The flag set
        // around the call lets the third job tell scoped bands from unscoped ones.
        pool.SetJobScope([](void (*work)(void*), void* context) {
            t_inJobScope = true;
            work(context);
            t_inJobScope = false;
        });
        Sink sink;
        sink.cancelAt = 10;
        ProgressMonitor monitor;
        monitor.SetProgress(&sink, 1, &sink.cancel);
        monitor.Begin(0, 100, 1000);
        std::atomic<int> done{0};
        EXPECT_FALSE(pool.Run(0, 1000, monitor, 1000, [&](int first, int last) {
            // Each band sleeps 100 microseconds per item, so 1000 items take long enough that the
            // cancel at 10 arrives with work still left.
            std::this_thread::sleep_for(std::chrono::microseconds(100 * (last - first)));
            done += last - first;
        }));
        // The post of 10 raises the cancel, and no post may follow it.
        EXPECT_EQ(sink.posted.back(), 10);
        EXPECT_LT(done.load(), 1000);
        const int afterCancel = done.load();
        // A band still running after Run returned would raise `done` during this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(done.load(), afterCancel) << "no band runs after the job returned";

        // A failing band: its exception reaches the caller, once every band has stopped.
        ProgressMonitor none;
        std::atomic<int> running{0};
        try {
            pool.Run(0, 500, none, 0, [&](int first, int last) {
                ++running;
                // Only the band holding index 7 throws; other bands may still be sleeping when it
                // does.
                if (first <= 7 && 7 < last) {
                    --running;
                    throw -1;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                --running;
            });
            ADD_FAILURE() << "no exception";
        } catch (int code) {
            EXPECT_EQ(code, -1);
        }
        // Zero here shows that Run waited for every other band to finish before rethrowing.
        EXPECT_EQ(running.load(), 0);

        // Every band on a worker runs inside the job scope; one thread runs them all on the caller.
        std::atomic<int64_t> sum{0};
        std::atomic<int> onCaller{0}, outsideScope{0};
        const std::thread::id caller = std::this_thread::get_id();
        EXPECT_TRUE(pool.Run(0, 100, none, 0, [&](int first, int last) {
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            else if (!t_inJobScope)
                ++outsideScope;
            for (int i = first; i < last; ++i)
                sum += i;
        }));
        // 0 + 1 + ... + 99 = 99 * 100 / 2 = 4950, so each index was summed exactly once.
        EXPECT_EQ(sum.load(), 4950);
        EXPECT_EQ(outsideScope.load(), 0);
        // With two or seven threads no band runs on the caller, so every band went through the
        // scope check above.
        EXPECT_EQ(onCaller.load() > 0, threads == 1);
    }
}

}  // namespace
