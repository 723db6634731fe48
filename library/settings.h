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
// without taking a selection. The style itself is loaded separately (LoadStyleFile).
void ReadSettings(const std::string& file, const std::string& picturesFolder, StyleParameters& style,
                  EditorSettings& settings, const SettingsPalettes& palettes = {});

// Writes the settings in their order, the locks only when the lock state is to be saved, the palette
// lists, the editor's remembered state and then the style. Keys of the file that are not written stay.
bool WriteSettings(const std::string& file, const StyleParameters& style, const EditorSettings& settings,
                   const SettingsPalettes& palettes = {});

// True for the keys the settings file keeps in the style sections beside the style itself: each
// panel's "Lock", MATERIAL "ColorMode" and LIGHT "Channel" (a style file read from the settings file
// holds them). Names compared without regard to case.
bool IsSettingsKeyInStyleSection(const std::string& section, const std::string& key);
