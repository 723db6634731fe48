// StyleParameters: the live style record of the filter, and the system settings that change how the
// engine measures and places things. Every other holder of a style (parameter block, descriptor, style
// file, undo step) is a copy written from it or read into it.
#pragma once

#include <cstdint>

// A path buffer: at most 255 bytes and a zero terminator.
constexpr int kPathBufferSize = 256;

// Light numbers: index into Light, AngleH and AngleV.
enum LightIndex { kLightAmbient = 0, kLightSecondary = 1, kLightPrimary = 2 };

struct StyleParameters {
    // System group.
    int32_t Version = 0;
    int32_t ModeSize = 0;   // 0 canvas, 1 object, 2 fixed
    int32_t FixSize = 0;    // reference size in pixels when ModeSize is 2
    int32_t TexLocate = 0;  // 1 canvas, 0 object
    int32_t SaveLock = 0;
    int32_t EraseOut = 0;
    char PathDefault[kPathBufferSize] = {};  // the work folder
    // The style palette's item this style came from; empty when it matches none. Undo snapshots carry
    // it so that undo re-selects the item.
    char PathCurrentStyle[kPathBufferSize] = {};
    // The style file these values were last loaded from (the editor's status line names it), whether or
    // not they were changed since; empty when none was. Undo snapshots carry it with the values.
    char PathLoadedStyle[kPathBufferSize] = {};

    // Shape group.
    int32_t Length = 0;
    int32_t Height = 0;
    int32_t Base = 0;
    int32_t BevelPos = 0;
    int32_t BevelPow = 0;
    int32_t BevelRvs = 0;
    int32_t Smooth = 0;

    // Material group. ColorH/ColorS/ColorV and ColorR/ColorG/ColorB describe the same colour; the
    // engine reads only the RGB triple.
    int32_t Through = 0;
    int32_t ColorH = 0;
    int32_t ColorS = 0;
    int32_t ColorV = 0;
    int32_t ColorR = 0;
    int32_t ColorG = 0;
    int32_t ColorB = 0;
    int32_t ColorW = 0;
    int32_t Specular = 0;
    int32_t Reflect = 0;
    int32_t Solarization = 0;
    int32_t GammaR = 0;
    int32_t GammaG = 0;
    int32_t GammaB = 0;

    // Texture group.
    char PathTexture[kPathBufferSize] = {};
    int32_t TextureScale = 0;
    int32_t TextureThv = 0;
    int32_t TextureOffX = 0;
    int32_t TextureOffY = 0;
    int32_t TextureBend = 0;
    int32_t TextureColor = 0;
    int32_t TextureBump = 0;
    int32_t TextureWight = 0;
    int32_t TextureHue = 0;
    int32_t TextureCroma = 0;
    int32_t TextureLight = 0;
    int32_t TextureContrast = 0;

    // Environment group.
    char PathForeGround[kPathBufferSize] = {};
    int32_t ForeGroundScale = 0;
    int32_t ForeGroundThv = 0;
    int32_t ForeGroundOffX = 0;
    int32_t ForeGroundOffY = 0;
    int32_t ForeGroundWight = 0;
    int32_t ForeGroundHue = 0;
    int32_t ForeGroundCroma = 0;
    int32_t ForeGroundLight = 0;
    int32_t ForeGroundContrast = 0;

    // Lighting group, indexed by LightIndex. The ambient light's angles exist but are stored nowhere.
    int32_t Light[3] = {};
    int32_t AngleH[3] = {};
    int32_t AngleV[3] = {};

    // Shadow group.
    int32_t ShadowEnableMain = 0;
    int32_t ShadowEnableSub = 0;
    int32_t ShadowWight = 0;
    int32_t ShadowDif = 0;
    int32_t ShadowDist = 0;

    bool operator==(const StyleParameters&) const = default;
};

// A record with every field at its default: the style of an empty style file, with the system group at
// the settings' defaults. The work folder and the current and loaded style paths stay empty.
StyleParameters DefaultStyleParameters();
