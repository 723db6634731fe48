/*
 * Gives the worker thread count: a valid number from the variable named by kThreadsVariable, else
 * the hardware's concurrency, else 1 when that is unknown (0).
 */
#include "platform/thread_count.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// The variable's number from 1 to 256, or 0.
int FromEnvironment(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text) return 0;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // Trailing text, overflow and out-of-range values are refused: "8" gives 8, while "8x", "0"
    // and "300" give 0.
    return errno == 0 && end != text && *end == '\0' && n >= 1 && n <= 256 ? static_cast<int>(n) : 0;
}

}  // namespace

int ThreadCount() {
    if (const int n = FromEnvironment(kThreadsVariable)) return n;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace platform
