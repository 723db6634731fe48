// The host's descriptor suite: descriptors are host handles holding a list of items (key, type, value),
// read and written by modules through the 18 read and 16 write procedures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/plugin_api.h"

struct DescriptorItem {
    uint32_t key = 0;
    uint32_t type = kPiTypeInteger;
    // The value's bytes: little-endian numbers, the characters of a text, or a nested descriptor.
    std::string payload;

    static DescriptorItem Integer(uint32_t key, int32_t value);
    static DescriptorItem Text(uint32_t key, const std::string& value);
    int32_t AsInteger() const;
    double AsFloat() const;
};

using DescriptorItems = std::vector<DescriptorItem>;

// A new descriptor handle holding `items`; null when it cannot be had.
PiDescriptor MakeDescriptor(const DescriptorItems& items);
// The items of a descriptor handle; false when its bytes are not a descriptor.
bool DescriptorContents(PiDescriptor descriptor, DescriptorItems& items);

PiReadDescriptorProcs* HostReadDescriptorProcs();
PiWriteDescriptorProcs* HostWriteDescriptorProcs();
