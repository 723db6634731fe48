// shaderhost info: what the module tells hosts about itself.
#pragma once

#include <string>

#include "host/plugin_module.h"

// The property list and the terminology as text, one property or key a line.
std::string DescribeModule(const PluginModule& module);
