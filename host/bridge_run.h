// What the host bridges (GIMP's plug-in, the GEGL operation) share, knowing nothing of their host: where
// the module lies, the style a script asks for, and one run of the module over a picture in memory.
#pragma once

#include <string>
#include <vector>

#include "filter/plugin_api.h"
#include "filter/style_parameters.h"
#include "host/host_descriptor.h"
#include "host/host_picture.h"
#include "host/plugin_module.h"

// The folder of the module a bridge runs: `beside` (the bridge's own folder) when the module is there (a
// build folder), else the library folder the package installs.
std::string BridgeLibraryFolder(const std::string& beside);

// The descriptor of the style a script names: `style` (a style file, or a style's name as shaderhost
// --style takes it; may be empty), then each non-empty line "KEY=VALUE" of `settings`. Warnings that
// let the run go on come back one line each; `parameters`, when given, receives the style itself. False
// with a one-line error.
bool ScriptStyle(const std::string& moduleFolder, const std::string& style, const std::string& settings,
                 DescriptorItems& items, std::vector<std::string>& warnings, std::string& error,
                 StyleParameters* parameters = nullptr);

struct FilterRun {
    DescriptorItems items;    // the style handed to the module
    bool showEditor = false;  // play information that asks for the editor
    PiProgressProc progress = nullptr;
};

// Prepare, Start and Finish over `picture`, whose pixels become the result. Returns the module's first
// non-zero result, or 0; after 0, `kept` holds the descriptor the module wrote, as text.
int16_t RunFilter(const PluginModule& module, HostPicture& picture, const FilterRun& run, std::string& kept);
