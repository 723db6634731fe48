// Restoring a backup pack into a folder: every file copied (a file already there that differs only in
// the paths quoted inside a style or theme counts as the same), clashes decided by the caller, styles
// and the theme pointed at the restored copies, and the palettes reloaded from the restored theme.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library/pack_file.h"
#include "library/palette_list.h"

// What to do with a file of the same name that differs.
enum class Clash { Skip = 0, Abort = 1, Overwrite = 2, OverwriteAll = 3, Rename = 4 };

struct ClashAnswer {
    Clash decision = Clash::Skip;
    std::string newName;  // for Rename: the name typed (folder part and extension are replaced)
};

// Asked with the stored name and its kind ("Style", "Theme", "Image", "Unknown Data").
using AskClash = std::function<ClashAnswer(const std::string& storedName, const std::string& kind)>;

struct RestoreResult {
    bool ok = true;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::string>> renames;  // stored name, new name
    std::string themePath;  // the restored theme, empty when it was not restored
    int written = 0;        // files copied
};

// The kind of a stored name by its extension.
std::string PackEntryKind(const std::string& storedName);

// Whether two style or theme texts are the same once everything between double quotes is passed over.
bool SameIgnoringQuoted(const std::string& a, const std::string& b);

// The name a "different file name" answer gives: the text after its last separator with its own
// extension replaced by the stored name's; empty when nothing is left.
std::string RenamedFile(const std::string& typed, const std::string& storedName);

// Restores the opened pack into `folder` (which must exist).
RestoreResult RestorePack(PackReader& pack, const std::string& folder, const AskClash& ask);

// The texture, environment and style palettes, in this order, load the restored theme taking its
// selection, drop their missing items and write their lists back into it.
void ReloadPalettesFromTheme(const std::string& theme, PaletteList& textures, PaletteList& environments,
                             PaletteList& styles);
