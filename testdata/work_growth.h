// For tests: how the work of a task grows with its size, without a wall-clock bound. The task runs at
// size n and at 4n, three times each, and the best processor times of this thread are compared: other
// programs on the machine barely change them. Work that grows linearly gives about 4, work that grows
// with the square about 16.
#pragma once

#include <time.h>

#include <algorithm>

template <typename Work>
double GrowthFromNTo4N(int n, Work work) {
    auto best = [&](int size) {
        double fastest = 1e30;
        for (int run = 0; run < 3; ++run) {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            work(size);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            fastest = std::min(fastest, double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec));
        }
        return std::max(fastest, 1e-9);
    };
    const double small = best(n);
    return best(4 * n) / small;
}

// Below this a task's growth from n to 4n counts as linear (with room for caches and allocation).
constexpr double kLinearGrowth = 9.0;
