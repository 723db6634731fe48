// The style a run applies, and the descriptor that carries it to the module.
#pragma once

#include <string>
#include <vector>

#include "filter/style_parameters.h"
#include "host/descriptor_text.h"
#include "host/diagnostics.h"
#include "host/host_descriptor.h"

struct StyleSources {
    std::string styleFile;              // a file FindStyle found, or empty
    std::string replay;                 // a descriptor text file (--replay), or empty
    std::vector<std::string> settings;  // "KEY=VALUE"
    // Where the module looks for bare texture and environment names, and where Rastra.dl lies.
    std::string textureFolder;
    std::string foregroundFolder;
    std::string libraryFolder;
};

// The folders of the module in `moduleFolder`: its Texture and Foreground folders, and Rastra.dl in
// `libraryFolder`.
void SetModuleFolders(StyleSources& sources, const std::string& moduleFolder,
                      const std::string& libraryFolder);

// Every field at its default, then the style file (by the style-file rules), then the replayed items,
// then each "KEY=VALUE" (KEY as FindKey takes it). Along the way warnings for what does not fit: a
// style file without a style section, keys it does not know, values that are not numbers, values
// outside their controls' ranges (the nearer end of the range is used), replayed keys that are not
// style keys, textures and environment pictures that cannot be found or read. A texture path given by
// --set that names a file from the current folder is made absolute.
// Returns kExitDone, or the exit status with a one-line `error`.
int BuildStyle(const StyleSources& sources, StyleParameters& style, Diagnostics& diagnostics,
               std::string& error);

// The 59 scripting keys of `style` in key order: integers, and texts for the two paths.
DescriptorItems StyleDescriptor(const StyleParameters& style);
