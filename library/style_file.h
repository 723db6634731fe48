// Style files: one style as a profile text file, sections SYSTEM, MODEL, MATERIAL, TEXTURE, FOREGROUND
// and LIGHT. The same keys, among others, make up the last-state file.
#pragma once

#include <string>

#include "filter/style_parameters.h"

// The editor's five panels; a locked panel keeps its values when a style is loaded.
enum class StylePanel { Shape, Material, Texture, Environment, Lighting };

// What the editor lends to loading a style. The defaults fit a caller without an editor (the host
// program): nothing locked, no name shown, nothing to refresh.
class StyleFileClient {
  public:
    virtual ~StyleFileClient() = default;
    virtual bool PanelLocked(StylePanel) const { return false; }
    // The file name of a loaded style file (not of the last-state file).
    virtual void SetCurrentStyleName(const std::string&) {}
    // Every control shows the record again and the preview is repainted.
    virtual void Refresh() {}
};

// Reads `path` into `style`. A missing file other than the last-state file `settingsFile` is
// reported and leaves the record untouched (false). Missing keys take their defaults. A style file
// (not the last-state file) becomes the record's loaded style path and the client's style name.
bool LoadStyleFile(const std::string& path, StyleParameters& style, const std::string& settingsFile,
                   StyleFileClient& client);
// Writes every style key into `path`, keeping all other lines of an existing file. False when the
// file could not be read or written, or a path could not be stored (a line break in it).
bool SaveStyleFile(const std::string& path, const StyleParameters& style);
// The text SaveStyleFile writes over `existing` (a file's text, or empty for a new file); false when a
// path could not be stored (a line break in it), the other keys being set all the same.
bool StyleFileText(const std::string& existing, const StyleParameters& style, std::string& text);
// True when `text` reads as a style file: a profile with at least one of the style's sections.
bool IsStyleFileText(const std::string& text);
