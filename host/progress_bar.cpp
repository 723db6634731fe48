#include "host/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool enabled = false;
bool shown = false;
int lastPercent = -1;
constexpr int kBarWidth = 40;

}  // namespace

void EnableProgressBar() {
    enabled = isatty(STDERR_FILENO) != 0;
}

void ShowProgress(int32_t done, int32_t total) {
    if (!enabled) return;
    const int percent = total > 0 ? static_cast<int>(int64_t(done) * 100 / total) : 0;
    if (percent == lastPercent) return;
    lastPercent = percent;
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\rshading [%s] %3d%%", bar, percent);
    std::fflush(stderr);
    shown = true;
}

void EndProgressBar() {
    if (!shown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown = false;
    lastPercent = -1;
}
