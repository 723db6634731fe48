// shaderhost apply: runs the filter module over a picture file as a replayed action, without a dialog.
#pragma once

#include <string>

#include "host/command_line.h"

// `programFolder` holds Rastra.dl and, by default, the module. Returns 0, or 1 with a one-line reason.
int Apply(const CommandLine& line, const std::string& programFolder, std::string& error);
