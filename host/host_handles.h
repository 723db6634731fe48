// The host's handle procedures: blocks of memory that a module keeps on the host's side between calls.
// The host's own code uses the same blocks (descriptors, texts).
#pragma once

#include <cstdint>

#include "filter/plugin_api.h"

// The procedures handed to modules (version 1, all seven present).
PiHandleProcs* HostHandleProcs();

// A new zero-filled block, or null when `size` is negative or cannot be had.
PiHandle NewHostHandle(int64_t size);
// Disposing null does nothing.
void DisposeHostHandle(PiHandle handle);
int64_t HostHandleSize(PiHandle handle);
// The block's bytes (null for a null handle); they move only when the size changes.
uint8_t* HostHandleData(PiHandle handle);
