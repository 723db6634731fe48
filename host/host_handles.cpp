/*
 * Backs the host's handle procedures with heap blocks: each handle owns a byte vector and a lock
 * count, created by NewHostHandle, resized by SetSize and freed by DisposeHostHandle. Locking only
 * counts, and the bytes move only on a resize.
 */
#include "host/host_handles.h"

#include <memory>
#include <vector>

struct PiHandleData {
    std::vector<uint8_t> bytes;
    int32_t locks = 0;
};

namespace {

PiError SetSize(PiHandle handle, int64_t size) {
    if (!handle || size < 0) return kPiErrBadParameters;
    try {
        handle->bytes.resize(static_cast<std::size_t>(size));
    } catch (...) {
        return kPiErrMemoryFull;
    }
    return kPiNoError;
}

// Locking pins nothing; the returned address stays valid until the next resize.
void* Lock(PiHandle handle, uint8_t /*moveHigh*/) {
    if (!handle) return nullptr;
    ++handle->locks;
    // A block of no bytes still has an address to hand out.
    return handle->bytes.empty() ? static_cast<void*>(handle) : handle->bytes.data();
}

void Unlock(PiHandle handle) {
    // Extra unlocks are ignored, so the count never drops below zero.
    if (handle && handle->locks > 0) --handle->locks;
}

void RecoverSpace(int64_t /*size*/) {}

PiHandleProcs procs = {kPiHandleProcsVersion,
                       kPiHandleProcsCount,
                       NewHostHandle,
                       DisposeHostHandle,
                       HostHandleSize,
                       SetSize,
                       Lock,
                       Unlock,
                       RecoverSpace};

}  // namespace

PiHandleProcs* HostHandleProcs() {
    return &procs;
}

PiHandle NewHostHandle(int64_t size) {
    if (size < 0) return nullptr;
    try {
        // Held in a unique_ptr so that a throwing resize frees the block; resize zero-fills the
        // new bytes.
        auto handle = std::make_unique<PiHandleData>();
        handle->bytes.resize(static_cast<std::size_t>(size));
        return handle.release();
    } catch (...) {
        return nullptr;
    }
}

void DisposeHostHandle(PiHandle handle) {
    delete handle;
}

int64_t HostHandleSize(PiHandle handle) {
    return handle ? int64_t(handle->bytes.size()) : 0;
}

uint8_t* HostHandleData(PiHandle handle) {
    return handle ? handle->bytes.data() : nullptr;
}
