#include "rastra/fresh_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/memory_map.h"

namespace rastra {

bool FreshBytes::Make(size_t size, int threads) {
    Free();
    // Not value-initialised: the zeroing below is the first touch, spread over the threads.
    bytes_.reset(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
    if (!bytes_) return false;
    size_ = size;
    platform::AdviseHugePages(bytes_.get(), size);
    // Bands end on huge page boundaries, so that no huge page is shared by two threads.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const size_t bands = std::clamp<size_t>(size_t(std::max(threads, 1)), 1, size / kHuge + 1);
    const uintptr_t base = reinterpret_cast<uintptr_t>(bytes_.get());
    const auto start = [this, bands, base](size_t b) -> size_t {
        if (b == 0) return 0;
        if (b >= bands) return size_;
        const uintptr_t at = (base + size_ / bands * b + kHuge - 1) & ~(kHuge - 1);
        return std::min(size_, size_t(at - base));
    };
    const auto zero = [this, &start](size_t b) {
        const size_t first = start(b), last = start(b + 1);
        if (last > first) std::memset(bytes_.get() + first, 0, last - first);
    };
    std::vector<std::thread> helpers;
    for (size_t b = 1; b < bands; ++b) {
        try {
            helpers.emplace_back(zero, b);
        } catch (const std::system_error&) {
            zero(b);
        }
    }
    zero(0);
    for (std::thread& helper : helpers)
        helper.join();
    return true;
}

void FreshBytes::Free() {
    bytes_.reset();
    size_ = 0;
}

}  // namespace rastra
