// What both GIMP bridges do around the module, whichever GIMP version calls them: the procedure's name
// and texts, its menu entry from the module's properties, and the style each run mode hands the module.
#pragma once

#include <string>
#include <vector>

#include "host/bridge_run.h"
#include "host/plugin_module.h"

inline constexpr char kProcedure[] = "plug-in-sheenova-shader";
inline constexpr char kProcedureBlurb[] = "Shade the selection, or the layer's opaque part, as a lit relief";
inline constexpr char kProcedureHelp[] =
    "Turns the selection (or, with nothing selected, the layer's transparency) into a relief and shades "
    "it with material, texture, environment, two lights and cast shadows. Interactive runs show the "
    "filter's editor; runs with last values repeat the last style. The result is written wherever the "
    "object and its shadows reach; every other pixel keeps its value at the image's precision.";
inline constexpr char kStyleArgumentHelp[] =
    "A style file, or the name of a shipped or own style; empty for the defaults";
inline constexpr char kSettingsArgumentHelp[] =
    "KEY=VALUE settings, one a line, applied over the style (the keys of shaderhost --set)";

// The module the bridge runs, from the package's library folder or beside the bridge in a build.
// False with a one-line error.
bool LoadBridgeModule(PluginModule& module, std::string& folder, std::string& error);

// Where the module asks to appear: its title (its name without the trailing dots) and its menu path.
struct MenuEntry {
    std::string title;
    std::string menu;
};
MenuEntry ModuleMenuEntry(const PluginModule& module);

enum class LayerRunMode { kInteractive, kNonInteractive, kLastValues };

// Sets the style of `run` for `mode`: a script's `style` and `settings` (warnings that let the run go on
// come back one line each); the last run's style `kept` (descriptor text, may be empty) to repeat it; or
// the kept style shown in the editor. False with a one-line error.
bool PrepareRun(const std::string& moduleFolder, LayerRunMode mode, const std::string& style,
                const std::string& settings, const std::string& kept, FilterRun& run,
                std::vector<std::string>& warnings, std::string& error);
