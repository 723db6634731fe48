#include "platform/thread_count.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace platform {

int ThreadCount() {
    if (const char* text = std::getenv(kThreadsVariable)) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(text, &end, 10);
        if (errno == 0 && end != text && *end == '\0' && n >= 1 && n <= 256) return static_cast<int>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace platform
