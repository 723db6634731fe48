/*
 * Collects and prints the run's warnings and notes. In strict mode a warning becomes an error and
 * raises the exit status. Every line is stored, and a line is printed only when printing is on.
 */
#include "host/diagnostics.h"

#include "host/progress_bar.h"

#include <algorithm>
#include <cstdio>

void Diagnostics::Warn(const std::string& what, const std::string& outcome, bool commandLine) {
    if (!strict_) {
        Emit("warning: " + what + (outcome.empty() ? "" : "; " + outcome));
        return;
    }
    Emit("error: " + what + " (--strict)");
    // std::max only ever raises the status, so a usage error (2) is never lowered to a failure
    // (1).
    status_ = std::max(status_, commandLine ? kExitUsage : kExitFailed);
}

void Diagnostics::Note(const std::string& text) {
    Emit("note: " + text);
}

void Diagnostics::Emit(const std::string& line) {
    lines_.push_back(line);
    if (!print_) return;
    // Called before each line goes to stderr.
    InterruptProgressBar();
    std::fprintf(stderr, "shaderhost: %s\n", line.c_str());
}
