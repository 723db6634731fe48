#include "host/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool enabled = false;
bool shown = false;
int lastPercent = -1;
RunPhase phase = RunPhase::Reading;
RunPhase drawnPhase = RunPhase::Reading;
int weights[3] = {0, 0, 0};
constexpr int kBarWidth = 40;

const char* PhaseName(RunPhase p) {
    return p == RunPhase::Reading ? "reading" : p == RunPhase::Shading ? "shading" : "writing";
}

// The whole run's percentage at `fraction` (0..1) of the current phase.
int OverallPercent(double fraction) {
    const int total = weights[0] + weights[1] + weights[2];
    if (total <= 0) return 0;
    const int index = static_cast<int>(phase);
    double before = 0;
    for (int i = 0; i < index; ++i)
        before += weights[i];
    return static_cast<int>((before + fraction * weights[index]) * 100 / total);
}

void Draw(int percent) {
    if (!enabled || (percent == lastPercent && phase == drawnPhase && shown)) return;
    lastPercent = percent;
    drawnPhase = phase;
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%\033[K", PhaseName(phase), bar, percent);
    std::fflush(stderr);
    shown = true;
}

}  // namespace

void EnableProgressBar(int readingWeight, int shadingWeight, int writingWeight) {
    enabled = isatty(STDERR_FILENO) != 0;
    weights[0] = readingWeight;
    weights[1] = shadingWeight;
    weights[2] = writingWeight;
    lastPercent = -1;
}

void BeginPhase(RunPhase p) {
    phase = p;
    Draw(OverallPercent(0));
}

void EndPhase() {
    Draw(OverallPercent(1));
}

void ShowProgress(int32_t done, int32_t total) {
    const double fraction = total > 0 ? double(done) / total : 0;
    Draw(OverallPercent(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction));
}

void InterruptProgressBar() {
    if (!shown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown = false;
}

void EndProgressBar() {
    InterruptProgressBar();
    enabled = false;
    lastPercent = -1;
}
