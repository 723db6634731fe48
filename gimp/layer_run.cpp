#include "gimp/layer_run.h"

#include <cstdlib>

#include "host/descriptor_text.h"
#include "host/program_folder.h"
#include "platform/paths.h"

bool LoadBridgeModule(PluginModule& module, std::string& folder, std::string& error) {
    folder = BridgeLibraryFolder(ProgramFolder());
    return module.Load(platform::JoinPath(folder, "shader.8bf"), error);
}

MenuEntry ModuleMenuEntry(const PluginModule& module) {
    MenuEntry entry;
    entry.title = module.Text(kPiPropName);
    while (!entry.title.empty() && entry.title.back() == '.')
        entry.title.pop_back();
    entry.menu = "<Image>/Filters/" + module.Text(kPiPropCategory);
    return entry;
}

bool PrepareRun(const std::string& moduleFolder, LayerRunMode mode, const std::string& style,
                const std::string& settings, const std::string& kept, FilterRun& run,
                std::vector<std::string>& warnings, std::string& error) {
    switch (mode) {
        case LayerRunMode::kNonInteractive:
            return ScriptStyle(moduleFolder, style, settings, run.items, warnings, error);
        case LayerRunMode::kLastValues:
            return kept.empty() || DescriptorFromText(kept, run.items, error);
        case LayerRunMode::kInteractive:
            // A kept style that no longer reads opens the editor with the defaults.
            if (!kept.empty() && !DescriptorFromText(kept, run.items, error)) run.items.clear();
            error.clear();
            run.showEditor = true;
            // The editor runs a Qt event loop in this process; GIMP's own channel stays out of it.
            setenv("QT_NO_GLIB", "1", 0);
            return true;
    }
    return false;
}
