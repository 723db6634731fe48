/*
 * Draws a one-line progress bar on stderr, either for a single run split into three weighted
 * phases or for a batch of pictures. Both bars share the file-level state. enabled is set only
 * when stderr is a terminal, and shown tracks whether a line is on screen. The last drawn percent,
 * phase or batch line lets a call that would draw the same thing return early. A run calls
 * EnableProgressBar, then BeginPhase, ShowProgress and EndPhase for each phase, and EndProgressBar
 * at the end.
 */
#include "host/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool enabled = false;
bool shown = false;
std::string lastBatchLine;
// -1 never equals a drawn percentage, so the next Draw prints.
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
    // The phases before the current one count in full, the current one by its fraction: with
    // weights 1, 8, 1 and shading half done, (1 + 0.5 * 8) * 100 / 10 gives 50.
    const int total = weights[0] + weights[1] + weights[2];
    if (total <= 0) return 0;
    const int index = static_cast<int>(phase);
    double before = 0;
    for (int i = 0; i < index; ++i)
        before += weights[i];
    return static_cast<int>((before + fraction * weights[index]) * 100 / total);
}

void Draw(int percent) {
    // Returns when nothing visible would change; after InterruptProgressBar clears the line, shown
    // is false and the same percent is drawn again.
    if (!enabled || (percent == lastPercent && phase == drawnPhase && shown)) return;
    lastPercent = percent;
    drawnPhase = phase;
    char bar[kBarWidth + 1];
    // For example 50% fills 20 of the 40 cells.
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    // \r goes back to the line's start, and \033[K erases whatever a longer earlier line left
    // beyond the new one.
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
    // A total of 0 gives fraction 0, so 0 of 0 shows the phase's start; done / total is clamped to
    // 0..1.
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
    lastBatchLine.clear();
}

// shown is cleared without erasing anything, so this process never writes over the line the other
// process drew.
void LeaveProgressBar() {
    enabled = false;
    shown = false;
    lastPercent = -1;
}

void EnableBatchProgressBar() {
    enabled = isatty(STDERR_FILENO) != 0;
    lastBatchLine.clear();
}

void ShowBatchProgress(const BatchProgress& p) {
    if (!enabled) return;
    std::string counts = std::to_string(p.finished) + "/" + std::to_string(p.total) + " done";
    if (p.failed > 0) counts += ", " + std::to_string(p.failed) + " failed";
    if (p.skipped > 0) counts += ", " + std::to_string(p.skipped) + " skipped";
    char text[64];
    if (p.rate > 0) {
        std::snprintf(text, sizeof text, "  %.1f/s", p.rate);
        counts += text;
    }
    if (p.secondsLeft >= 0) counts += "  " + ClockText(p.secondsLeft) + " left";
    // The line stays within the terminal's width, or each drawing would begin a new line: the bar
    // gives way first, then the words.
    winsize size{};
    // Falls back to 80 columns when the size cannot be read.
    const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    // The 1 keeps the cursor off the last column and the 3 is for the brackets and the space after
    // them: 80 columns with 30 characters of counts leaves 46, capped at 40.
    const int width = std::min(kBarWidth, columns - 1 - 3 - int(counts.size()));
    std::string line;
    // Under 10 cells the bar is dropped and only the counts show; if those are still too wide, the
    // line is cut below.
    if (width >= 10) {
        const double fraction = p.fraction < 0 ? 0 : p.fraction > 1 ? 1 : p.fraction;
        const std::size_t filled = std::size_t(fraction * width);
        line = "[" + std::string(filled, '#') + std::string(std::size_t(width) - filled, '.') + "] ";
    }
    line += counts;
    if (int(line.size()) > columns - 1) line.resize(std::size_t(std::max(columns - 1, 1)));
    if (line == lastBatchLine && shown) return;
    lastBatchLine = line;
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown = true;
}

std::string ClockText(double seconds) {
    // Negative seconds count as 0 and the rest round to the nearest second: 3729.6 becomes 3730,
    // shown as "1:02:10".
    const long whole = std::lround(seconds < 0 ? 0 : seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}
