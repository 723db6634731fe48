#include "engine/wavefront.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kBandRows = 16;

}  // namespace

bool RunWavefront(WorkerPool& workers, ProgressMonitor& monitor, int rows, int cells, int lead,
                  const std::function<void(int n, int k0, int k1)>& cellsOfRow) {
    if (rows <= 0 || cells <= 0) return true;
    // Sheared, row n's cells lie at n * lead .. n * lead + cells - 1.
    const int64_t span = cells + int64_t(rows - 1) * lead;
    const int blocks = static_cast<int>(std::clamp<int64_t>(span / 128, 1, 4 * int64_t(workers.Threads())));
    if (workers.Threads() <= 1 || blocks == 1) {
        for (int n = 0; n < rows; ++n) {
            cellsOfRow(n, 0, cells);
            if (!monitor.Continue()) return false;
        }
        return true;
    }

    // Items (band, block) in the order of the diagonals band + block: whatever an item waits for lies
    // on an earlier diagonal, so it was handed out before and is running or done, and the items of one
    // diagonal run side by side.
    const int bands = (rows + kBandRows - 1) / kBandRows;
    std::vector<std::pair<int, int>> order;
    order.reserve(std::size_t(bands) * blocks);
    for (int d = 0; d < bands + blocks - 1; ++d)
        for (int b = std::max(0, d - bands + 1); b <= std::min(blocks - 1, d); ++b)
            order.emplace_back(d - b, b);
    std::vector<std::atomic<int>> bandsDone(static_cast<std::size_t>(blocks));
    std::atomic<bool> abandoned{false};
    auto waitFor = [&](int block, int value) {
        for (int seen = bandsDone[block].load(std::memory_order_acquire); seen < value && !abandoned;
             seen = bandsDone[block].load(std::memory_order_acquire))
            bandsDone[block].wait(seen, std::memory_order_acquire);
    };
    const auto body = [&](int first, int end) {
        for (int item = first; item < end; ++item) {
            const auto [band, block] = order[item];
            if (block > 0) waitFor(block - 1, band + 1);
            waitFor(block, band);
            if (abandoned) return;
            const int64_t s0 = span * block / blocks, s1 = span * (block + 1) / blocks;
            try {
                for (int n = band * kBandRows; n < std::min(rows, (band + 1) * kBandRows); ++n) {
                    const int64_t shift = int64_t(n) * lead;
                    const int k0 = int(std::max<int64_t>(0, s0 - shift)),
                              k1 = int(std::min<int64_t>(cells, s1 - shift));
                    if (k0 < k1) cellsOfRow(n, k0, k1);
                }
            } catch (...) {
                // Nothing that waits for this item may wait for ever.
                abandoned = true;
                for (std::atomic<int>& done : bandsDone) {
                    done.store(INT_MAX, std::memory_order_release);
                    done.notify_all();
                }
                throw;
            }
            bandsDone[block].store(band + 1, std::memory_order_release);
            bandsDone[block].notify_all();
        }
    };
    return workers.Run(0, int(order.size()), monitor, rows, body, 1);
}
