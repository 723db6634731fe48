// shaderhost about: asks the module for its about box, as a host's "About" menu entry does.
#pragma once

#include "host/plugin_module.h"

// Calls the module's About selector; returns the result code the module set.
int ShowAbout(const PluginModule& module);
