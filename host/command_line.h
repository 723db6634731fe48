// The command line of shaderhost:
//   shaderhost apply [--style NAME|FILE.as] [--selection MASK.png] [--set KEY=VALUE]... [--replay FILE]
//                    [--record FILE] [--save-style FILE.as] [--background COLOR] [--expand auto|N]
//                    [--strict] [--timings] [--threads N] [--plugin PATH] INPUT OUTPUT
//   shaderhost apply [the same but --record and --save-style] -o OUTDIR [--from LIST [-0]]
//                    [--name PATTERN] [--overwrite] [--jobs N] [--shard K/N] [--dry-run] [INPUT...]
//   shaderhost edit  [--style NAME|FILE.as] [--selection MASK.png] [--plugin PATH] INPUT OUTPUT
//   shaderhost info  [--plugin PATH]
//   shaderhost keys  [WORD]
//   shaderhost styles [--plugin PATH]
// Every command takes --help; options also take the form --option=VALUE.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    std::string command;  // "apply", "edit", "info", "keys" or "styles"
    bool help = false;    // --help: show the command's help and do nothing else
    std::string plugin;   // empty: shader.8bf beside the program
    std::string style;
    std::string selection;
    std::vector<std::string> settings;
    std::string record;
    std::string replay;
    std::string saveStyle;
    std::string background;  // as given; empty when not given
    std::string expand;      // "auto", a number of pixels, or empty
    bool strict = false;
    bool timings = false;
    std::string threads;  // a number from 1 to kMaxThreads, or empty: the machine's cores
    std::string input;
    std::string output;
    std::string word;  // keys: the word to look for

    // A batch: several pictures into a folder (-o), instead of one INPUT and one OUTPUT.
    std::string outputFolder;         // -o, --output-dir; empty for one INPUT and OUTPUT
    std::vector<std::string> inputs;  // the pictures named on the command line
    std::string from;                 // --from LIST: a file of picture names, "-" for standard input
    bool nul = false;                 // -0, --null: the names in LIST end with NUL, not with a newline
    std::string name;                 // --name PATTERN: the outputs' names; empty for the inputs' names
    bool overwrite = false;           // outputs that are there are shaded again, not skipped
    std::string jobs;                 // -j, --jobs: a number from 1 to kMaxThreads, or empty: --threads
    std::string shard;                // --shard K/N, or empty
    bool dryRun = false;              // --dry-run: tell what would be written and skipped, shade nothing
    int shardIndex = 0, shardCount = 1;
    bool Batch() const { return !outputFolder.empty(); }
};

// The most threads --threads (and pictures --jobs) takes.
constexpr int kMaxThreads = 256;
// The most machines --shard shares a batch among.
constexpr int kMaxShards = 1000000;

// False with a one-line reason for a command line that does not fit the contract (a usage error).
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The short usage of every command.
const char* Usage();
// The help of one command with its options and examples; the usage for an unknown command.
std::string CommandHelp(const std::string& command);
