#include "platform/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A few writers at a time at most (a picture and its record, a pack); the handler may only read
// fixed memory, so the names lie in fixed slots.
constexpr int kSlots = 16;

struct Slot {
    std::atomic<bool> held{false};
    char path[PATH_MAX];
};

Slot g_slots[kSlots];
std::mutex g_lock;
bool g_installed = false;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int signal) {
    const int saved = errno;
    for (Slot& slot : g_slots)
        if (slot.held.load(std::memory_order_acquire)) unlink(slot.path);
    // Ends the program as the signal would have, so that its parent sees why.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    errno = saved;
    raise(signal);
}

void InstallOnce() {
    if (g_installed) return;
    g_installed = true;
    for (int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = OnInterrupt;
        sigemptyset(&handler.sa_mask);
        for (int other : kSignals)
            sigaddset(&handler.sa_mask, other);
        sigaction(signal, &handler, nullptr);
    }
}

}  // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    std::lock_guard<std::mutex> hold(g_lock);
    InstallOnce();
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].held.load(std::memory_order_relaxed)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].held.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

InterruptsHeldBack::InterruptsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kSignals)
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeldBack::~InterruptsHeldBack() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    if (slot_ < 0) return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_slots[slot_].held.store(false, std::memory_order_release);
}

}  // namespace platform
