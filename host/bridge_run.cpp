/*
 * Finds the folder that holds the filter module, builds a style descriptor from a script's style
 * and KEY=VALUE text through the style library, and drives one HostSession over an in-memory
 * picture. After a run, it turns the descriptor the module wrote back into text.
 */
#include "host/bridge_run.h"

#include <sys/stat.h>

#include <sstream>

#include "host/descriptor_text.h"
#include "host/diagnostics.h"
#include "host/host_session.h"
#include "host/style_descriptor.h"
#include "host/style_library.h"
#include "platform/paths.h"

std::string BridgeLibraryFolder(const std::string& beside) {
    struct stat st;
    // A module file beside the caller wins; otherwise the build-time SHEENOVA_LIBRARY_DIR is
    // returned without checking that the module is there.
    if (stat(platform::JoinPath(beside, "shader.8bf").c_str(), &st) == 0) return beside;
    return SHEENOVA_LIBRARY_DIR;
}

bool ScriptStyle(const std::string& moduleFolder, const std::string& style, const std::string& settings,
                 DescriptorItems& items, std::vector<std::string>& warnings, std::string& error,
                 StyleParameters* parameters) {
    StyleSources sources;
    if (!style.empty() && !FindStyle(style, moduleFolder, sources.styleFile, error)) return false;
    std::istringstream lines(settings);
    for (std::string line; std::getline(lines, line);) {
        // Carriage returns are dropped so that CRLF text gives the same settings, and lines of
        // only spaces or tabs are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) sources.settings.push_back(line);
    }
    SetModuleFolders(sources, moduleFolder, moduleFolder);
    Diagnostics diagnostics;
    // Diagnostics are collected rather than printed, so that they can come back to the caller in
    // warnings.
    diagnostics.Print(false);
    StyleParameters built;
    if (BuildStyle(sources, built, diagnostics, error) != kExitDone) return false;
    warnings = diagnostics.Lines();
    items = StyleDescriptor(built);
    if (parameters) *parameters = built;
    return true;
}

int16_t RunFilter(const PluginModule& module, HostPicture& picture, const FilterRun& run, std::string& kept) {
    HostSession session(module.EntryPoint());
    session.SetPicture(&picture);
    if (!session.SetDescriptor(run.items, run.showEditor ? kPiPlayDisplay : kPiPlaySilent))
        return kPiErrMemoryFull;
    session.Record().progressProc = run.progress;
    const int16_t result = session.Run();
    if (result != 0) return result;
    DescriptorItems written;
    std::string ignored;
    // A descriptor that cannot be read or turned into text leaves kept empty, but the run still
    // reports 0.
    if (!session.Descriptor(written) || !DescriptorToText(written, kept, ignored)) kept.clear();
    return 0;
}
