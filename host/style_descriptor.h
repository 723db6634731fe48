// The style a run applies, and the descriptor that carries it to the module.
#pragma once

#include <string>
#include <vector>

#include "filter/style_parameters.h"
#include "host/host_descriptor.h"

// Every field at its default, then the style file (when given; by the style-file rules), then each
// "KEY=VALUE" with KEY a scripting key's field name. False with a one-line reason.
bool BuildStyle(const std::string& styleFile, const std::vector<std::string>& settings,
                StyleParameters& style, std::string& error);

// The 59 scripting keys of `style` in key order: integers, and texts for the two paths.
DescriptorItems StyleDescriptor(const StyleParameters& style);
