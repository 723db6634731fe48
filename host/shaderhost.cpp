// shaderhost: runs the filter module on picture files, playing the host's side of the plug-in
// interface. Every failure is one line on stderr and a non-zero exit status: 1 for a run that failed,
// 2 for a command line that is wrong.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/about_command.h"
#include "host/apply_command.h"
#include "host/command_line.h"
#include "host/diagnostics.h"
#include "host/info_command.h"
#include "host/pack_command.h"
#include "host/plugin_module.h"
#include "host/program_folder.h"
#include "host/style_keys.h"
#include "host/style_library.h"
#include "platform/paths.h"

namespace {

// Prefixes each failure with the program's name and hands the status back, so callers can write
// return Fail(...).
int Fail(const std::string& error, int status) {
    std::fprintf(stderr, "shaderhost: %s\n", error.c_str());
    return status;
}

// With no module on the command line, the styles listing looks beside the program; a bare module
// file name gives ".".
std::string ModuleFolderOf(const CommandLine& line, const std::string& programFolder) {
    if (line.plugin.empty()) return programFolder;
    const std::string folder(platform::FolderPart(line.plugin));
    return folder.empty() ? "." : folder;
}

}  // namespace

// Help requests are answered before any parsing, so "--help", "-h" and "help" work without a valid
// command line. "pack" takes its own arguments and never reaches ParseCommandLine. Every other
// command is parsed and then chosen by name, and whatever remains goes to Apply.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "help") == 0)) {
        std::fputs(Usage(), stdout);
        std::printf("The help page, with every control of the editor and its --set key: %s\n",
                    platform::JoinPath(ProgramFolder(), "Shader.html").c_str());
        return kExitDone;
    }
    // "help COMMAND" prints that command's page; what an unknown name prints is left to
    // CommandHelp.
    if (argc == 3 && std::strcmp(argv[1], "help") == 0) {
        std::fputs(CommandHelp(argv[2]).c_str(), stdout);
        return kExitDone;
    }
    CommandLine line;
    std::string error;
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) {
        const std::vector<std::string> arguments(argv + 2, argv + argc);
        if (arguments.size() == 1 && arguments[0] == "--help") {
            std::fputs(PackHelp(), stdout);
            return kExitDone;
        }
        const int status = RunPackCommand(arguments, ProgramFolder(), error);
        // Only a usage error points to pack's own help page.
        return status == kExitDone
                   ? status
                   : Fail(error + (status == kExitUsage ? " (shaderhost pack --help)" : ""), status);
    }
    if (!ParseCommandLine(argc, argv, line, error)) {
        // A command counts as known when CommandHelp gives it a page other than the general usage,
        // and the hint then points to that page.
        const bool known = !line.command.empty() && CommandHelp(line.command) != Usage();
        return Fail(error + (known ? " (shaderhost " + line.command + " --help)" : " (shaderhost --help)"),
                    kExitUsage);
    }
    if (line.help) {
        std::fputs(CommandHelp(line.command).c_str(), stdout);
        return kExitDone;
    }
    // Used below to find the default module file and passed on to Apply.
    const std::string folder = ProgramFolder();

    if (line.command == "keys") {
        const std::string listing = KeysListing(line.word);
        if (listing.empty())
            return Fail("no style key has '" + line.word + "' in its name or meaning", kExitFailed);
        std::fputs(listing.c_str(), stdout);
        return kExitDone;
    }
    if (line.command == "styles") {
        std::fputs(StylesListing(ModuleFolderOf(line, folder)).c_str(), stdout);
        return kExitDone;
    }
    if (line.command == "about") {
        PluginModule module;
        // The module beside the program is loaded unless the command line names one.
        if (!module.Load(line.plugin.empty() ? platform::JoinPath(folder, "shader.8bf") : line.plugin, error))
            return Fail(error, kExitFailed);
        return ShowAbout(module) == 0 ? kExitDone : kExitFailed;
    }
    if (line.command == "info") {
        const std::string plugin =
            line.plugin.empty() ? platform::JoinPath(folder, "shader.8bf") : line.plugin;
        PluginModule module;
        if (!module.Load(plugin, error)) return Fail(error, kExitFailed);
        std::fputs(DescribeModule(module).c_str(), stdout);
        return kExitDone;
    }
    // Anything thrown while applying is reported as running out of memory, with the failed-run
    // status.
    try {
        // A batch tells its failures picture by picture, and leaves `error` empty.
        if (const int status = Apply(line, folder, error); status != kExitDone)
            return error.empty() ? status : Fail(error, status);
    } catch (...) {
        return Fail("out of memory", kExitFailed);
    }
    return kExitDone;
}
