// The call globals: a small record in a host handle whose reference the host keeps in the module's data
// slot, and the parameter block in the host's `parameters` handle. Both outlive a single call.
#pragma once

#include <cstdint>
#include <optional>

#include "filter/parameter_block.h"
#include "filter/plugin_api.h"

struct CallGlobals {
    int16_t* result;
    FilterRecord* filter;
    int32_t reserved[2];
};

// Makes sure the host's `parameters` field holds a parameter block: a new one is cleared, has one row
// per strip and records whether the host is refused. False (and result -108) when it cannot be had.
bool EnsureParameterBlock(CallGlobals& globals);

// The parameter block, locked for the lifetime of this object. Empty when there is no usable block.
class LockedBlock {
  public:
    explicit LockedBlock(const FilterRecord* record);
    ~LockedBlock();
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    ParameterBlock Block() { return ParameterBlock(data_, kParameterBlockSize); }

  private:
    const FilterRecord* record_;
    uint8_t* data_ = nullptr;
};
