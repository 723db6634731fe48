// The scripting descriptor: the host's record of the 59 style keys, read into the parameter block at
// Start and written from it at Finish.
#pragma once

#include "filter/parameter_block.h"
#include "filter/plugin_api.h"

// True when the host offers descriptor parameters, 18 read and 16 write procedures of version 0, and
// the handle procedures that carry the texts.
bool DescriptorSuiteAvailable(const FilterRecord* record);

// Fills the block from the attached descriptor (keys it lacks keep their values) and sets the
// show-dialog flag from the play information. Returns the host's error from closing the reader, 0 when
// it was fine or only reported keys that were not read. Does nothing without the suite.
PiError ReadDescriptorIntoBlock(const FilterRecord* record, ParameterBlock block);

// Writes every key from the block into a new descriptor that replaces the attached one. Does nothing
// without the suite or when no writer can be opened.
void WriteBlockToDescriptor(FilterRecord* record, ConstParameterBlock block);
