/*
 * Gives memory blocks through the host's handle procedures or, without a complete set, as
 * zero-filled blocks of the module's own. The choice is made again from the record on every call,
 * so a handle must go back through a record that chooses as it did at creation.
 */
#include "filter/host_memory.h"

#include <cstdlib>

namespace {

// The module's own block when the host has no handle procedures: a size and the bytes after it.
struct OwnBlock {
    int64_t size;
    int32_t locks;
};

// Own handles point at the header; the bytes follow it.
OwnBlock* Own(PiHandle handle) {
    return reinterpret_cast<OwnBlock*>(handle);
}

const PiHandleProcs* Procs(const FilterRecord* record) {
    return HostHandlesUsable(record) ? record->handleProcs : nullptr;
}

}  // namespace

bool HostHandlesUsable(const FilterRecord* record) {
    const PiHandleProcs* p = record ? record->handleProcs : nullptr;
    // Every procedure the module calls must be present; one missing pointer sends all calls to the
    // module's own blocks.
    return p && p->version == kPiHandleProcsVersion && p->count >= kPiHandleProcsCount && p->newHandle &&
           p->disposeHandle && p->getSize && p->setSize && p->lockHandle && p->unlockHandle &&
           p->recoverSpace;
}

PiHandle NewHandle(const FilterRecord* record, int64_t size) {
    if (size < 0) return nullptr;
    if (const PiHandleProcs* p = Procs(record)) return p->newHandle(size);
    // calloc zeroes the header and the bytes, so the lock count starts at 0.
    void* block = std::calloc(1, sizeof(OwnBlock) + static_cast<std::size_t>(size));
    if (!block) return nullptr;
    Own(static_cast<PiHandle>(block))->size = size;
    return static_cast<PiHandle>(block);
}

void DisposeHandle(const FilterRecord* record, PiHandle handle) {
    if (!handle) return;
    if (const PiHandleProcs* p = Procs(record))
        p->disposeHandle(handle);
    else
        std::free(handle);
}

int64_t HandleSize(const FilterRecord* record, PiHandle handle) {
    if (!handle) return 0;
    if (const PiHandleProcs* p = Procs(record)) return p->getSize(handle);
    return Own(handle)->size;
}

void* LockHandle(const FilterRecord* record, PiHandle handle) {
    if (!handle) return nullptr;
    if (const PiHandleProcs* p = Procs(record)) return p->lockHandle(handle, 0);
    ++Own(handle)->locks;
    return reinterpret_cast<uint8_t*>(handle) + sizeof(OwnBlock);
}

void UnlockHandle(const FilterRecord* record, PiHandle handle) {
    if (!handle) return;
    // An own block's lock count never goes below 0.
    if (const PiHandleProcs* p = Procs(record))
        p->unlockHandle(handle);
    else if (Own(handle)->locks > 0)
        --Own(handle)->locks;
}
