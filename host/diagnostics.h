// Warnings and notes of one shaderhost run, one line each on stderr as they come. A warning lets the run
// go on; with --strict it is an error, and the run stops before rendering. A note never stops a run.
#pragma once

#include <string>
#include <vector>

// Exit statuses: done, a run that failed, a command line that is wrong.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

class Diagnostics {
  public:
    explicit Diagnostics(bool strict = false) : strict_(strict) {}

    // "warning: WHAT; OUTCOME", or under --strict "error: WHAT (--strict)". `commandLine`: the command
    // line itself is at fault (a --set value), not a file it names; under --strict such a warning ends
    // the run as a usage error.
    void Warn(const std::string& what, const std::string& outcome, bool commandLine = false);
    void Note(const std::string& text);

    bool Strict() const { return strict_; }
    // kExitDone while no warning has become an error, else the status the run ends with.
    int Status() const { return status_; }
    // Every line written, without the program's name (for tests of the library).
    const std::vector<std::string>& Lines() const { return lines_; }
    // Off: lines are only collected.
    void Print(bool print) { print_ = print; }

  private:
    void Emit(const std::string& line);

    bool strict_;
    bool print_ = true;
    int status_ = kExitDone;
    std::vector<std::string> lines_;
};
