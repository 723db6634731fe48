// The command line of shaderhost:
//   shaderhost apply [--style FILE.as] [--selection MASK.png] [--set KEY=VALUE]... INPUT OUTPUT
//   shaderhost edit  [--style FILE.as] [--selection MASK.png] INPUT OUTPUT
//   shaderhost info
// with, for every command, --plugin PATH; and for apply --record FILE, --replay FILE and --timings.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    std::string command;  // "apply", "edit" or "info"
    std::string plugin;   // empty: shader.8bf beside the program
    std::string style;
    std::string selection;
    std::vector<std::string> settings;
    std::string record;
    std::string replay;
    bool timings = false;
    std::string input;
    std::string output;
};

// False with a one-line reason for a command line that does not fit the contract.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The usage text.
const char* Usage();
