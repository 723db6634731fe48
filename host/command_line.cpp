#include "host/command_line.h"

#include <cstring>

namespace {

bool Takes(const std::string& command, const std::string& option) {
    if (option == "--plugin") return true;
    if (command == "info") return false;
    if (option == "--style" || option == "--selection") return true;
    return command == "apply" &&
           (option == "--set" || option == "--record" || option == "--replay" || option == "--timings");
}

}  // namespace

const char* Usage() {
    return "usage: shaderhost apply [--style FILE.as] [--selection MASK.png] [--set KEY=VALUE]...\n"
           "                        [--record FILE] [--replay FILE] [--timings] [--plugin PATH] INPUT "
           "OUTPUT\n"
           "       shaderhost edit  [--style FILE.as] [--selection MASK.png] [--plugin PATH] INPUT OUTPUT\n"
           "       shaderhost info  [--plugin PATH]\n";
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    if (argc < 2) {
        error = "no command given (apply, edit or info)";
        return false;
    }
    line.command = argv[1];
    if (line.command != "apply" && line.command != "edit" && line.command != "info") {
        error = "unknown command '" + line.command + "' (apply, edit or info)";
        return false;
    }
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!Takes(line.command, arg)) {
            error = "unknown option " + arg + " for " + line.command;
            return false;
        }
        if (arg == "--timings") {
            line.timings = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--plugin")
            line.plugin = value;
        else if (arg == "--style")
            line.style = value;
        else if (arg == "--selection")
            line.selection = value;
        else if (arg == "--set")
            line.settings.push_back(value);
        else if (arg == "--record")
            line.record = value;
        else if (arg == "--replay")
            line.replay = value;
    }
    const std::size_t wanted = line.command == "info" ? 0 : 2;
    if (files.size() != wanted) {
        error =
            line.command == "info" ? "info takes no file names" : line.command + " wants INPUT and OUTPUT";
        return false;
    }
    if (wanted == 2) {
        line.input = files[0];
        line.output = files[1];
        if (line.input.empty() || line.output.empty()) {
            error = "INPUT and OUTPUT must not be empty";
            return false;
        }
    }
    if (!line.replay.empty() && (!line.style.empty() || !line.settings.empty())) {
        error = "--replay plays a recorded style: it does not combine with --style or --set";
        return false;
    }
    return true;
}
