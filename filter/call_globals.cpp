#include "filter/call_globals.h"

#include "filter/host_identity.h"
#include "filter/host_memory.h"

bool EnsureParameterBlock(CallGlobals& globals) {
    FilterRecord* record = globals.filter;
    if (!record->parameters) {
        PiHandle handle = NewHandle(record, kParameterBlockSize);
        if (!handle) {
            *globals.result = kPiErrMemoryFull;
            return false;
        }
        record->parameters = handle;
        LockedBlock locked(record);
        if (!locked) {
            *globals.result = kPiErrMemoryFull;
            return false;
        }
        // The whole block is cleared, so no flag starts from what the host's memory held.
        ClearNewBlock(locked.Block());
        locked.Block()[kBlockHostRefused] = HostIs(kHostPremiere) && ModuleHost().hasFixedInfo ? 1 : 0;
        locked.Block()[kBlockHostSecondFlag] = 0;
        return true;
    }
    LockedBlock locked(record);
    if (!locked) {
        *globals.result = kPiErrMemoryFull;
        return false;
    }
    return true;
}

LockedBlock::LockedBlock(const FilterRecord* record) : record_(record) {
    if (!record || !record->parameters) return;
    // A block smaller than the layout is not ours to read or write.
    if (HandleSize(record, record->parameters) < int64_t(kParameterBlockSize)) return;
    data_ = static_cast<uint8_t*>(LockHandle(record, record->parameters));
}

LockedBlock::~LockedBlock() {
    if (data_) UnlockHandle(record_, record_->parameters);
}
