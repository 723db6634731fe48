// shaderhost apply: runs the filter module over a picture file as a replayed action, without a dialog.
#pragma once

#include <string>

#include "host/command_line.h"

// `programFolder` holds Rastra.dl and, by default, the module. Returns the exit status (0 done, 1 the
// run failed, 2 a usage error) with a one-line reason in `error` when it is not 0; warnings and notes
// are printed on the way.
int Apply(const CommandLine& line, const std::string& programFolder, std::string& error);
