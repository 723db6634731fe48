// The last-state file "Shader.as": the settings, the panel locks, the palette lists, the remembered
// folders, the window state and the last style, all in one profile file.
#pragma once

#include <string>
#include <vector>

#include "filter/style_parameters.h"

class PaletteList;

// The settings that live beside the style record (the system group of the record holds the rest).
struct EditorSettings {
    int32_t MotionUiDisp = 1;
    int32_t MotionDevide = 3;
    int32_t CopyRastra = 0;
    int32_t BackupMode = 1;
    int32_t RestoreWork = 1;
    int32_t Lock[5] = {};  // Shape, Material, Texture, Environment, Lighting
    int32_t ColorMode = 1;
    int32_t Channel = 2;
    std::string PathUser, PathUserTexture, PathUserForeground;
    int32_t ExtUser = 1, ExtUserTexture = 1, ExtUserForeground = 1;
    int32_t Page = 0;
    int32_t PosX = -1, PosY = -1;
};

// The three palettes in the order they are stored (style, texture, environment); any may be null.
struct SettingsPalettes {
    PaletteList* style = nullptr;
    PaletteList* texture = nullptr;
    PaletteList* environment = nullptr;
};

// Reads the settings of `file` into the system group of `style` and into `settings`; a missing file
// or key gives the defaults, the work folder defaulting to `picturesFolder`. Palettes load their lists
// without taking a selection; the style palette then chooses the item the file's values are, when the
// file says so, and `style` takes the path of the style file they were loaded from (by default the
// chosen item's). The style itself is loaded separately (LoadStyleFile).
void ReadSettings(const std::string& file, const std::string& picturesFolder, StyleParameters& style,
                  EditorSettings& settings, const SettingsPalettes& palettes = {});

// Writes the settings in their order, the locks only when the lock state is to be saved, the palette
// lists, which style the values are (the style palette's choice and the loaded style path), the editor's
// remembered state and then the style. Keys of the file that are not written stay.
bool WriteSettings(const std::string& file, const StyleParameters& style, const EditorSettings& settings,
                   const SettingsPalettes& palettes = {});

// Fills `file` for an editor to start from `style`, the values of the style file `stylePath` (made
// absolute; empty for none): the style itself, and which style it is, so that the editor's status line
// names that file and, when `unchanged` (the values are the file's as they are), its style palette
// chooses the file's item. Every other key stays. False when the file could not be read or written.
bool WriteStartingStyle(const std::string& file, const StyleParameters& style, const std::string& stylePath,
                        bool unchanged);

// True for the keys the settings file keeps in the style sections beside the style itself: each
// panel's "Lock", MATERIAL "ColorMode" and LIGHT "Channel" (a style file read from the settings file
// holds them). Names compared without regard to case.
bool IsSettingsKeyInStyleSection(const std::string& section, const std::string& key);
