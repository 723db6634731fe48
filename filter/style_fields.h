// The one table of style fields: name, scripting key, type, where the field is stored in files, its
// default, its control range and where it lives in StyleParameters. Style files, descriptors, the
// parameter block and the command line walk this table instead of listing the fields again.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "filter/style_parameters.h"

// A four-character scripting key: the 32-bit value whose big-endian bytes are the four characters.
constexpr uint32_t FourCharCode(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// The type the scripting terminology declares. Boolean keys are still read and written as integers.
enum class KeyType : uint8_t { Long, Boolean, Text };

// Which file keeps the field: a style file, or the settings part of the last-state file.
enum class FieldStore : uint8_t { StyleFile, Settings };

struct StyleField {
    const char* name = "";  // the field name, which is also the scripting key name
    uint32_t code = 0;      // four-character scripting key; 0 for a field without one
    int keyIndex = -1;      // position in the scripting key order, -1 without a key
    KeyType type = KeyType::Long;
    FieldStore store = FieldStore::StyleFile;
    const char* section = "";  // profile section
    const char* key = "";      // key within that section
    int32_t defaultValue = 0;
    int32_t minimum = 0;  // the editing control's range; stored values are never clamped to it
    int32_t maximum = 0;
    // Where the value lives: exactly one of integer, lightArray (with lightIndex) and text is set.
    int32_t StyleParameters::*integer = nullptr;
    int32_t (StyleParameters::*lightArray)[3] = nullptr;
    int lightIndex = 0;
    char (StyleParameters::*text)[kPathBufferSize] = nullptr;
    // What the value does, in plain words: `shaderhost keys`, the help pages and the editor's tips
    // read it from here.
    const char* description = "";

    constexpr bool IsText() const { return text != nullptr; }
    constexpr bool HasKey() const { return code != 0; }
};

namespace style_field_rows {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// The parts every row has; the helpers below add where the value lives.
constexpr StyleField Row(const char* name, uint32_t code, int keyIndex, KeyType type, FieldStore store,
                         const char* section, const char* key, int32_t def, int32_t lo, int32_t hi,
                         const char* description) {
    StyleField field{};
    field.name = name;
    field.code = code;
    field.keyIndex = keyIndex;
    field.type = type;
    field.store = store;
    field.section = section;
    field.key = key;
    field.defaultValue = def;
    field.minimum = lo;
    field.maximum = hi;
    field.description = description;
    return field;
}
constexpr StyleField Int(const char* name, const char (&code)[5], int keyIndex, const char* section,
                         const char* key, int32_t def, int32_t lo, int32_t hi, int32_t StyleParameters::*m,
                         const char* description, KeyType type = KeyType::Long) {
    StyleField field = Row(name, FourCharCode(code), keyIndex, type, FieldStore::StyleFile, section, key, def,
                           lo, hi, description);
    field.integer = m;
    return field;
}
constexpr StyleField Flag(const char* name, const char (&code)[5], int keyIndex, const char* section,
                          const char* key, int32_t def, int32_t StyleParameters::*m,
                          const char* description) {
    return Int(name, code, keyIndex, section, key, def, 0, 1, m, description, KeyType::Boolean);
}
constexpr StyleField Setting(const char* name, const char (&code)[5], int keyIndex, const char* key,
                             int32_t def, int32_t lo, int32_t hi, int32_t StyleParameters::*m,
                             const char* description) {
    StyleField field = Row(name, FourCharCode(code), keyIndex, KeyType::Long, FieldStore::Settings, "SETTING",
                           key, def, lo, hi, description);
    field.integer = m;
    return field;
}
constexpr StyleField Unkeyed(const char* name, const char* section, int32_t def, int32_t lo, int32_t hi,
                             int32_t StyleParameters::*m, const char* description) {
    StyleField field =
        Row(name, 0, -1, KeyType::Long, FieldStore::StyleFile, section, name, def, lo, hi, description);
    field.integer = m;
    return field;
}
constexpr StyleField Path(const char* name, const char (&code)[5], int keyIndex, const char* section,
                          char (StyleParameters::*m)[kPathBufferSize], const char* description) {
    StyleField field = Row(name, FourCharCode(code), keyIndex, KeyType::Text, FieldStore::StyleFile, section,
                           "Filename", 0, 0, 0, description);
    field.text = m;
    return field;
}
constexpr StyleField LightValue(const char* name, const char (&code)[5], int keyIndex, const char* key,
                                int32_t def, int32_t lo, int32_t hi, int32_t (StyleParameters::*array)[3],
                                int index, const char* description) {
    StyleField field = Row(name, FourCharCode(code), keyIndex, KeyType::Long, FieldStore::StyleFile, "LIGHT",
                           key, def, lo, hi, description);
    field.lightArray = array;
    field.lightIndex = index;
    return field;
}

using S = StyleParameters;

// System group first, then the style fields in the order of the style file's sections and keys.
// Columns: name, scripting key, key position, section, file key, default, minimum, maximum, member,
// description.
inline constexpr std::array kTable = {
    Int("Version", "pVer", 0, "SYSTEM", "Version", 1, kIntMin, kIntMax, &S::Version,
        "version of the style format"),
    Setting("ModeSize", "pSms", 1, "SizeStandard", 0, 0, 2, &S::ModeSize,
            "what sizes are measured against: 0 the picture, 1 the object, 2 the fixed size FixSize"),
    Setting("FixSize", "pSfs", 2, "SizeFixedStandard", 1000, kIntMin, kIntMax, &S::FixSize,
            "the size in pixels that sizes are measured against when ModeSize is 2"),
    Setting("TexLocate", "pStl", 3, "TextureLocateCanvas", 0, 0, 1, &S::TexLocate,
            "where the texture is laid: 0 on the object, 1 on the whole picture"),
    Setting("SaveLock", "pSsl", 4, "SaveLockStatus", 0, 0, 1, &S::SaveLock,
            "the editor keeps its five page locks with its settings (1) or not (0)"),
    Setting("EraseOut", "pSeo", 5, "EraseOutside", 0, 0, 1, &S::EraseOut,
            "1 clears every pixel outside the object in the result"),

    Int("Length", "pMle", 6, "MODEL", "Length", 100, 0, 100, &S::Length,
        "how far the bevel reaches in from the edge, in percent of the object's greatest distance from its "
        "edge"),
    Int("Height", "pMhe", 7, "MODEL", "Height", 100, 1, 100, &S::Height, "how high the relief rises"),
    Int("Base", "pMba", 8, "MODEL", "Base", 0, 0, 100, &S::Base,
        "how far the object's edge melts away (the object shrinks)"),
    Int("BevelPos", "pMbp", 9, "MODEL", "BevelPos", 0, 0, 100, &S::BevelPos,
        "where the bevel's bend lies along the profile"),
    Int("BevelPow", "pMbw", 10, "MODEL", "BevelPow", 100, 0, 100, &S::BevelPow,
        "how strongly the profile is drawn towards the bend"),
    Int("BevelRvs", "pMbr", 11, "MODEL", "BevelRvs", 0, 0, 1, &S::BevelRvs,
        "1 turns the bevel profile the other way round"),
    Int("Smooth", "pMsm", 12, "MODEL", "Smooth", 1, 0, 100, &S::Smooth,
        "how much the relief is smoothed (\"Melt\")"),

    Flag("Through", "pMth", 13, "MATERIAL", "Through", 0, &S::Through,
         "1 keeps the object's own colours instead of the material colour"),
    Unkeyed("ColorH", "MATERIAL", 0, 0, 359, &S::ColorH,
            "material colour's hue in degrees, kept in step with ColorR, ColorG and ColorB"),
    Unkeyed("ColorS", "MATERIAL", 100, 0, 100, &S::ColorS,
            "material colour's saturation in percent, kept in step with ColorR, ColorG and ColorB"),
    Unkeyed("ColorV", "MATERIAL", 100, 0, 100, &S::ColorV,
            "material colour's brightness in percent, kept in step with ColorR, ColorG and ColorB"),
    Int("ColorR", "pMcr", 14, "MATERIAL", "ColorR", 255, 0, 255, &S::ColorR, "material colour, red"),
    Int("ColorG", "pMcg", 15, "MATERIAL", "ColorG", 0, 0, 255, &S::ColorG, "material colour, green"),
    Int("ColorB", "pMcb", 16, "MATERIAL", "ColorB", 0, 0, 255, &S::ColorB, "material colour, blue"),
    Int("ColorW", "pMcw", 17, "MATERIAL", "ColorW", 0, 0, 100, &S::ColorW,
        "how transparent the material is, in percent"),
    Int("Specular", "pMsp", 21, "MATERIAL", "Specular", 0, 0, 100, &S::Specular,
        "strength of the mirror-like highlight"),
    Int("Reflect", "pMrf", 22, "MATERIAL", "Reflect", 0, 0, 100, &S::Reflect,
        "how far what lies behind a transparent material is shifted (\"Refraction\")"),
    Int("Solarization", "pMsl", 23, "MATERIAL", "Solarization", 0, 0, 100, &S::Solarization,
        "solarization: strong light turns darker again (\"Penetration\")"),
    Int("GammaR", "pMgr", 18, "MATERIAL", "GammaR", 0, 0, 100, &S::GammaR,
        "gamma correction of the red channel"),
    Int("GammaG", "pMgg", 19, "MATERIAL", "GammaG", 0, 0, 100, &S::GammaG,
        "gamma correction of the green channel"),
    Int("GammaB", "pMgb", 20, "MATERIAL", "GammaB", 0, 0, 100, &S::GammaB,
        "gamma correction of the blue channel"),

    Path("PathTexture", "pTpa", 24, "TEXTURE", &S::PathTexture,
         "texture picture; empty for none; a relative name is looked up in the Texture folder"),
    Int("TextureScale", "pTsc", 25, "TEXTURE", "Scale", 50, 0, 100, &S::TextureScale, "size of the texture"),
    Int("TextureThv", "pTtv", 26, "TEXTURE", "Thv", 128, 0, 255, &S::TextureThv,
        "middle level of the texture's contrast and transparency curves"),
    Int("TextureOffX", "pTox", 27, "TEXTURE", "OffX", 0, -100, 100, &S::TextureOffX,
        "moves the texture sideways"),
    Int("TextureOffY", "pToy", 28, "TEXTURE", "OffY", 0, -100, 100, &S::TextureOffY,
        "moves the texture up or down"),
    Int("TextureBend", "pTbe", 29, "TEXTURE", "Bend", 50, 0, 100, &S::TextureBend,
        "how far the texture follows the relief's curves"),
    Int("TextureColor", "pTco", 30, "TEXTURE", "Color", 50, 0, 100, &S::TextureColor,
        "how much of the texture's own colour shows"),
    Int("TextureBump", "pTbu", 31, "TEXTURE", "Bump", 0, -100, 100, &S::TextureBump,
        "how deep the texture's bumps are; negative turns them into dents"),
    Int("TextureWight", "pTwi", 32, "TEXTURE", "Wight", 0, -100, 100, &S::TextureWight,
        "how far the texture makes the material transparent; the sign picks which parts"),
    Int("TextureHue", "pThu", 33, "TEXTURE", "Hue", 0, -100, 100, &S::TextureHue, "shifts the texture's hue"),
    Int("TextureCroma", "pTcr", 34, "TEXTURE", "Croma", 0, -100, 100, &S::TextureCroma,
        "makes the texture's colours stronger or weaker"),
    Int("TextureLight", "pTli", 35, "TEXTURE", "Light", 0, -100, 100, &S::TextureLight,
        "makes the texture lighter or darker"),
    Int("TextureContrast", "pTct", 36, "TEXTURE", "Contrast", 0, -100, 100, &S::TextureContrast,
        "changes the texture's contrast"),

    Path("PathForeGround", "pEpa", 37, "FOREGROUND", &S::PathForeGround,
         "environment picture mirrored by the surface; empty for none; a relative name is looked up in the "
         "Foreground folder"),
    Int("ForeGroundScale", "pEsc", 38, "FOREGROUND", "Scale", 50, 0, 100, &S::ForeGroundScale,
        "size of the environment picture"),
    Int("ForeGroundThv", "pEtv", 39, "FOREGROUND", "Thv", 128, 0, 255, &S::ForeGroundThv,
        "middle level of the environment picture's contrast curve"),
    Int("ForeGroundOffX", "pEox", 40, "FOREGROUND", "OffX", 0, -100, 100, &S::ForeGroundOffX,
        "moves the environment picture sideways"),
    Int("ForeGroundOffY", "pEoy", 41, "FOREGROUND", "OffY", 0, -100, 100, &S::ForeGroundOffY,
        "moves the environment picture up or down"),
    Int("ForeGroundWight", "pEwi", 42, "FOREGROUND", "Wight", 0, 0, 100, &S::ForeGroundWight,
        "how strongly the environment picture is mirrored; 0 turns it off"),
    Int("ForeGroundHue", "pEhu", 43, "FOREGROUND", "Hue", 0, -100, 100, &S::ForeGroundHue,
        "shifts the environment picture's hue"),
    Int("ForeGroundCroma", "pEcr", 44, "FOREGROUND", "Croma", 0, -100, 100, &S::ForeGroundCroma,
        "makes the environment picture's colours stronger or weaker"),
    Int("ForeGroundLight", "pEli", 45, "FOREGROUND", "Light", 0, -100, 100, &S::ForeGroundLight,
        "makes the environment picture lighter or darker"),
    Int("ForeGroundContrast", "pEct", 46, "FOREGROUND", "Contrast", 0, -100, 100, &S::ForeGroundContrast,
        "changes the environment picture's contrast"),

    LightValue("Light0", "pLp0", 47, "Ambient", 10, 0, 100, &S::Light, kLightAmbient,
               "strength of the ambient light, which lights every side alike"),
    LightValue("Light1", "pLp1", 48, "Light1", 10, 0, 100, &S::Light, kLightSecondary,
               "strength of the secondary light"),
    LightValue("AngleH1", "pLh1", 50, "AngleH1", 45, 0, 360, &S::AngleH, kLightSecondary,
               "direction the secondary light comes from, in degrees (0 right, 90 top, 180 left)"),
    LightValue("AngleV1", "pLv1", 52, "AngleV1", 30, 0, 90, &S::AngleV, kLightSecondary,
               "how far the secondary light leans from straight above, in degrees (0 overhead)"),
    LightValue("Light2", "pLp2", 49, "Light2", 100, 0, 100, &S::Light, kLightPrimary,
               "strength of the primary light"),
    LightValue("AngleH2", "pLh2", 51, "AngleH2", 135, 0, 360, &S::AngleH, kLightPrimary,
               "direction the primary light comes from, in degrees (0 right, 90 top, 180 left)"),
    LightValue("AngleV2", "pLv2", 53, "AngleV2", 45, 0, 90, &S::AngleV, kLightPrimary,
               "how far the primary light leans from straight above, in degrees (0 overhead)"),
    Flag("ShadowEnableMain", "pLem", 54, "LIGHT", "ShadowEnableMain", 1, &S::ShadowEnableMain,
         "1 lets the primary light cast a shadow"),
    Flag("ShadowEnableSub", "pLes", 55, "LIGHT", "ShadowEnableSub", 1, &S::ShadowEnableSub,
         "1 lets the secondary light cast a shadow"),
    Int("ShadowDist", "pLsd", 58, "LIGHT", "ShadowDist", 10, 0, 100, &S::ShadowDist,
        "length of the cast shadows"),
    Int("ShadowWight", "pLsw", 56, "LIGHT", "ShadowWight", 50, 0, 100, &S::ShadowWight,
        "darkness of the cast shadows"),
    Int("ShadowDif", "pLsf", 57, "LIGHT", "ShadowDif", 1, 0, 100, &S::ShadowDif,
        "softness of the shadows' edges"),
};

}  // namespace style_field_rows

// Every field: the system group, then the style file's sections and keys in the order a style file
// is written (the settings keys of the system group in the order the settings are written).
inline constexpr std::span<const StyleField> kStyleFields = style_field_rows::kTable;

// The number of scripting keys.
constexpr int kScriptKeyCount = 59;

// The scripting keys in the order they are written and the parameter block holds them.
std::span<const StyleField* const, kScriptKeyCount> ScriptKeys();

// Lookups: nullptr when nothing matches. Names match exactly as written ("Height", "PathTexture").
const StyleField* FindFieldByName(std::string_view name);
const StyleField* FindFieldByCode(uint32_t code);
// The integer field that `slot` is in `style` (a control bound to it edits that field); nullptr for none.
const StyleField* FindFieldAt(const StyleParameters& style, const int32_t* slot);

// The integer a field holds (0 for a path field) and its replacement (ignored for a path field).
int32_t GetInteger(const StyleField& field, const StyleParameters& style);
void SetInteger(const StyleField& field, StyleParameters& style, int32_t value);

// The path a field holds (empty for an integer field). SetText stores `value` and clears the rest of
// the buffer; it refuses (false, nothing changed) a value longer than 255 bytes or an integer field.
std::string_view GetText(const StyleField& field, const StyleParameters& style);
bool SetText(const StyleField& field, StyleParameters& style, std::string_view value);

// Sets a field from text as a user typed it: a path as it is, an integer as a whole signed decimal
// number within 32 bits. False, with nothing changed, when the text does not fit the field.
bool SetFromText(const StyleField& field, StyleParameters& style, std::string_view value);
