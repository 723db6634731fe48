// Where a host program and the module it loads lie.
#pragma once

#include <string>

// The folder of the running program, its links resolved: the module and Rastra.dl lie beside it.
std::string ProgramFolder();
// The folder of the module file at `pluginPath`, its links resolved; "." for a bare file name.
std::string ModuleFolder(const std::string& pluginPath);
