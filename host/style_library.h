// The styles `--style` finds by name: the shipped ones in the Style folder beside the module, and the
// user's own in $XDG_DATA_HOME/sheenova/Style (under $SHEENOVA_ROOT when that is set).
#pragma once

#include <string>
#include <vector>

struct StyleEntry {
    std::string name;  // the file name without ".as"
    std::string path;
    bool shipped = false;
};

// A style file's one-line description: its first comment line (";" and the text) before anything else;
// empty when it has none or cannot be read.
std::string StyleDescription(const std::string& path);

std::string ShippedStyleFolder(const std::string& moduleFolder);
// Empty when the user's folders cannot be told (no home folder).
std::string UserStyleFolder();

// The user's styles, then the shipped ones, each group by name (letters in any case).
std::vector<StyleEntry> ListStyles(const std::string& moduleFolder);

// The file `--style VALUE` stands for: VALUE itself or VALUE.as when such a file is there (from the
// current folder when relative), else, for a name without a folder, the style of that name (letters in
// any case, ".as" optional) among the user's styles, then the shipped ones. False with a one-line reason
// that names every place looked at and the closest style names.
bool FindStyle(const std::string& value, const std::string& moduleFolder, std::string& path,
               std::string& error);

// The listing of `shaderhost styles`.
std::string StylesListing(const std::string& moduleFolder);
