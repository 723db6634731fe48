// Building a backup pack from the palettes: which styles and pictures go in for each scope, and the
// theme that travels with them, cut down to what the pack holds.
#pragma once

#include <string>
#include <vector>

#include "library/pack_file.h"
#include "library/palette_list.h"

// Backup scopes: the chosen style, every style of the palette, or everything the palettes list.
enum BackupScope { kBackupCurrentStyle = 0, kBackupAllStyles = 1, kBackupComplete = 2 };

struct BackupSources {
    PaletteList& styles;
    PaletteList& textures;
    PaletteList& environments;
    std::string styleFolder, textureFolder, foregroundFolder;
    std::string workFolder;
};

// Gathers the entries of a backup of `scope` into `builder` (which is reset), the theme made in memory
// as its last entry (recorded as the Style folder's "temp.ass"; no file is written). False when an
// error was listed in builder.errors.
bool GatherBackup(int scope, const BackupSources& sources, const std::string& packPath, PackBuilder& builder);

// The lines the backup dialog shows for a gathered pack (or the error lines when there are errors).
std::vector<std::string> BackupSummary(int scope, const PackBuilder& builder);
