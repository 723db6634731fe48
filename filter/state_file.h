// Where the filter keeps its last-state file "Shader.as" (the settings and the last style).
#pragma once

#include <string>

// "Shader.as" beside the module in `moduleFolder`; or, when this user cannot write that folder (a
// system-wide installation), "Shader.as" in the user's own data folder ("sheenova-shader" under Local
// Application Data), so that each user's settings are kept rather than silently lost.
std::string StateFilePath(const std::string& moduleFolder);
// The same choice with the folder's writability given.
std::string StateFilePath(const std::string& moduleFolder, bool moduleFolderWritable);
