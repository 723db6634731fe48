// Row bands cover every row exactly once, whatever the thread count and however few the rows.
#include "host/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/thread_count.h"

namespace {

TEST(RowBands, EveryRowOnceOnEveryThreadCount) {
    for (const char* threads : {"1", "2", "7", "256"}) {
        // The thread count is set through platform::kThreadsVariable, overwriting any value
        // already there.
        setenv(platform::kThreadsVariable, threads, 1);
        for (int rows : {0, 1, 5, 1000}) {
            // Each row count is tried below the threshold, where one band is expected, and at it,
            // where each thread gets a band up to the row count.
            for (int64_t pixels : {int64_t(rows), kBandPixels}) {
                // One slot past the last row catches a band that runs beyond rows; atomics because
                // bands run on several threads at once.
                std::vector<std::atomic<int>> seen(size_t(rows) + 1);
                std::atomic<int> bands{0};
                ForRowBands(rows, pixels, [&](int first, int last) {
                    ++bands;
                    for (int y = first; y < last; ++y)
                        ++seen[size_t(y)];
                });
                const std::string what = std::string(threads) + " threads, " + std::to_string(rows) +
                                         " rows, " + std::to_string(pixels);
                for (int y = 0; y < rows; ++y)
                    EXPECT_EQ(seen[size_t(y)], 1) << what << ", row " << y;
                EXPECT_EQ(seen[size_t(rows)], 0) << what;
                const int most = std::min(rows, std::atoi(threads));
                // With 7 threads over 5 rows at kBandPixels, 5 bands are expected; 0 rows gives
                // most 0, which still expects the single band.
                EXPECT_EQ(bands, pixels < kBandPixels || most < 1 ? 1 : most) << what;
            }
        }
    }
    unsetenv(platform::kThreadsVariable);
}

}  // namespace
