// Temporary files that a stopped program must not leave behind: while one is held here, SIGINT,
// SIGTERM and SIGHUP remove it before the program ends as the signal asks. The handler is installed
// only where the signal still has its default action, so a program that handles a signal itself keeps
// its own way.
#pragma once

#include <signal.h>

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

// Holds SIGINT, SIGTERM and SIGHUP back on the calling thread while it lives; they arrive when it
// ends. Making a temporary file and holding it for removal under it leaves no moment in which a stopped
// program would leave the file behind.
class InterruptsHeldBack {
  public:
    InterruptsHeldBack();
    ~InterruptsHeldBack();
    InterruptsHeldBack(const InterruptsHeldBack&) = delete;
    InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace platform
