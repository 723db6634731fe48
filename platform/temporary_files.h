// Temporary files that a stopped program must not leave behind: while one is held here, SIGINT,
// SIGTERM and SIGHUP remove it before the program ends as the signal asks. The handler is installed
// only where the signal still has its default action, so a program that handles a signal itself keeps
// its own way.
#pragma once

#include <string>

namespace platform {

// Holds `path` for removal on interruption from construction to destruction; the destructor does not
// remove the file (the writer renames or removes it itself).
class RemovedOnInterrupt {
  public:
    explicit RemovedOnInterrupt(const std::string& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  private:
    int slot_ = -1;  // -1: no room was left, the file is not held
};

}  // namespace platform
