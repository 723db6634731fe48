// shaderhost pack: backup packs from the command line, for people who keep their styles in scripts.
//   pack list FILE.asz                                  the entries, their sizes, the number of styles
//   pack restore FILE.asz FOLDER [--overwrite | --rename | --skip]
//   pack backup FILE.asz --styles STYLE...              those styles (files or names, as --style takes
//                                                       them) with their pictures and a theme
#pragma once

#include <string>
#include <vector>

// Runs a pack command (`arguments` after the word "pack"); the data folders are `moduleFolder`'s.
// Returns the exit status; a failure is one line in `error` naming the file and the reason.
int RunPackCommand(const std::vector<std::string>& arguments, const std::string& moduleFolder,
                   std::string& error);

// The help text of the pack command.
const char* PackHelp();
