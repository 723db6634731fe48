// Memory the module keeps on the host's side between calls (the call globals, the parameter block):
// through the host's handle procedures when it offers a usable set, else in zero-filled blocks of the
// module's own that work the same way.
#pragma once

#include <cstdint>

#include "filter/plugin_api.h"

// True when the host offers version 1 of the handle procedures with at least seven, all present.
bool HostHandlesUsable(const FilterRecord* record);

// A new zero-filled block of `size` bytes, or null when it cannot be had.
PiHandle NewHandle(const FilterRecord* record, int64_t size);
void DisposeHandle(const FilterRecord* record, PiHandle handle);
int64_t HandleSize(const FilterRecord* record, PiHandle handle);
// The block's bytes until UnlockHandle; null when the handle cannot be locked.
void* LockHandle(const FilterRecord* record, PiHandle handle);
void UnlockHandle(const FilterRecord* record, PiHandle handle);
