// shaderhost: runs the filter module on picture files, playing the host's side of the plug-in
// interface. Every failure is one line on stderr and a non-zero exit status.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/about_command.h"
#include "host/apply_command.h"
#include "host/command_line.h"
#include "host/info_command.h"
#include "host/plugin_module.h"
#include "platform/paths.h"

namespace {

// The folder of this program: Rastra.dl and the module lie beside it.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    return std::string(platform::FolderPart(path));
}

int Fail(const std::string& error, int status) {
    std::fprintf(stderr, "shaderhost: %s\n", error.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    std::string error;
    // about [--plugin PATH]: the module's about box (a plain message without a display).
    if (argc >= 2 && std::strcmp(argv[1], "about") == 0) {
        const bool named = argc == 4 && std::strcmp(argv[2], "--plugin") == 0;
        if (argc != 2 && !named) return Fail("about takes only --plugin PATH (shaderhost --help)", 2);
        PluginModule module;
        if (!module.Load(named ? argv[3] : platform::JoinPath(ProgramFolder(), "shader.8bf"), error))
            return Fail(error, 1);
        return ShowAbout(module) == 0 ? 0 : 1;
    }
    CommandLine line;
    if (!ParseCommandLine(argc, argv, line, error)) return Fail(error + " (shaderhost --help)", 2);
    const std::string folder = ProgramFolder();

    if (line.command == "edit")
        return Fail("edit needs the editor dialog, which this build does not have yet", 1);
    if (line.command == "info") {
        const std::string plugin =
            line.plugin.empty() ? platform::JoinPath(folder, "shader.8bf") : line.plugin;
        PluginModule module;
        if (!module.Load(plugin, error)) return Fail(error, 1);
        std::fputs(DescribeModule(module).c_str(), stdout);
        return 0;
    }
    try {
        if (Apply(line, folder, error) != 0) return Fail(error, 1);
    } catch (...) {
        return Fail("out of memory", 1);
    }
    return 0;
}
