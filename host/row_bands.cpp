/*
 * Band b starts at rows * b / bands, so 10 rows in 3 bands give [0,3), [3,6), [6,10), and the last
 * band always ends at rows.
 */
#include "host/row_bands.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/thread_count.h"

void ForRowBands(int rows, int64_t pixels, const std::function<void(int first, int last)>& body) {
    // Capped at the row count so that no band is empty, and at least 1 so that zero rows still
    // call body once with an empty band.
    const int bands = pixels >= kBandPixels ? std::clamp(platform::ThreadCount(), 1, std::max(rows, 1)) : 1;
    const auto first = [&](int band) { return int(int64_t(rows) * band / bands); };
    std::vector<std::thread> workers;
    int started = 1;  // bands 1 .. started - 1 run on threads of their own
    for (; started < bands; ++started) {
        try {
            workers.emplace_back(body, first(started), first(started + 1));
        } catch (...) {
            break;  // the calling thread does the rest
        }
    }
    body(first(0), first(1));
    for (int band = started; band < bands; ++band)
        body(first(band), first(band + 1));
    for (std::thread& worker : workers)
        worker.join();
}
