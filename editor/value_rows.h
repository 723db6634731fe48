// The editor's value controls page by page, in their order on the page: the caption shown with each,
// its control ids and the style field it edits. A control that edits one of several fields at a time
// (the light intensity and angles follow the chosen light, the colour sliders the colour form) has a row
// for each, with the caption it shows then. The editor takes its captions from here, and the help page
// is made from this table and the field table, so that both say the same.
#pragma once

#include <array>
#include <string_view>

namespace editor {

enum ValuePage { kPageShape, kPageMaterial, kPageTexture, kPageEnvironment, kPageLighting, kPageSetting };

enum class ValueKind {
    Slider,   // a slider with its number field
    Check,    // a check box: 1 when ticked
    Angle,    // a number field of the light direction ball
    Picture,  // a palette box of pictures
    Setting,  // a control of the Setting dialog
};

struct ValueRow {
    ValuePage page;
    ValueKind kind;
    const char* caption;
    int control;  // the slider, check box, angle field or palette box (0 in the Setting dialog)
    int field;    // the number field beside a slider; 0 for none
    int label;    // the caption's own id; 0 when it has none
    const char* key;
};

inline constexpr std::array kValueRows = {
    ValueRow{kPageShape, ValueKind::Check, "Reverse", 2019, 0, 0, "BevelRvs"},
    ValueRow{kPageShape, ValueKind::Slider, "x", 2014, 2015, 0, "BevelPos"},
    ValueRow{kPageShape, ValueKind::Slider, "w", 2017, 2018, 0, "BevelPow"},
    ValueRow{kPageShape, ValueKind::Slider, "Bevel", 2001, 2002, 0, "Length"},
    ValueRow{kPageShape, ValueKind::Slider, "Height", 2003, 2005, 0, "Height"},
    ValueRow{kPageShape, ValueKind::Slider, "Exclude", 2710, 2711, 0, "Base"},
    ValueRow{kPageShape, ValueKind::Slider, "Melt", 2004, 2006, 0, "Smooth"},

    ValueRow{kPageMaterial, ValueKind::Check, "Image Color", 2100, 0, 0, "Through"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Hue", 2105, 2108, 0, "ColorH"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Saturation", 2106, 2109, 0, "ColorS"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Value", 2107, 2110, 0, "ColorV"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Red", 2105, 2108, 0, "ColorR"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Green", 2106, 2109, 0, "ColorG"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Blue", 2107, 2110, 0, "ColorB"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Transparency", 2127, 2114, 0, "ColorW"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Mirror surface", 2123, 2125, 0, "Specular"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Refraction", 2120, 2122, 0, "Reflect"},
    ValueRow{kPageMaterial, ValueKind::Slider, "Penetration", 2129, 2130, 0, "Solarization"},
    ValueRow{kPageMaterial, ValueKind::Slider, "gamma R", 2132, 2137, 0, "GammaR"},
    ValueRow{kPageMaterial, ValueKind::Slider, "gamma G", 2133, 2138, 0, "GammaG"},
    ValueRow{kPageMaterial, ValueKind::Slider, "gamma B", 2134, 2139, 0, "GammaB"},

    ValueRow{kPageTexture, ValueKind::Picture, "Texture pictures", 2200, 0, 0, "PathTexture"},
    ValueRow{kPageTexture, ValueKind::Slider, "v", 2237, 2238, 2236, "TextureThv"},
    ValueRow{kPageTexture, ValueKind::Slider, "x", 2222, 2223, 2221, "TextureOffX"},
    ValueRow{kPageTexture, ValueKind::Slider, "y", 2225, 2226, 2224, "TextureOffY"},
    ValueRow{kPageTexture, ValueKind::Slider, "Size", 2216, 2217, 2215, "TextureScale"},
    ValueRow{kPageTexture, ValueKind::Slider, "Curvature", 2219, 2220, 2218, "TextureBend"},
    ValueRow{kPageTexture, ValueKind::Slider, "Color", 2230, 2233, 2229, "TextureColor"},
    ValueRow{kPageTexture, ValueKind::Slider, "Bump", 2204, 2205, 2203, "TextureBump"},
    ValueRow{kPageTexture, ValueKind::Slider, "Transparency", 2231, 2234, 2227, "TextureWight"},
    ValueRow{kPageTexture, ValueKind::Slider, "Contrast", 2232, 2235, 2228, "TextureContrast"},
    ValueRow{kPageTexture, ValueKind::Slider, "Brightness", 2207, 2208, 2206, "TextureLight"},
    ValueRow{kPageTexture, ValueKind::Slider, "Chroma", 2210, 2211, 2209, "TextureCroma"},
    ValueRow{kPageTexture, ValueKind::Slider, "Hue", 2213, 2214, 2212, "TextureHue"},

    ValueRow{kPageEnvironment, ValueKind::Picture, "Environment pictures", 2300, 0, 0, "PathForeGround"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "v", 2327, 2328, 2326, "ForeGroundThv"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "x", 2318, 2319, 2317, "ForeGroundOffX"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "y", 2321, 2322, 2320, "ForeGroundOffY"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Weight", 2324, 2325, 2323, "ForeGroundWight"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Size", 2715, 2716, 2714, "ForeGroundScale"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Contrast", 2315, 2316, 2314, "ForeGroundContrast"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Brightness", 2312, 2313, 2311, "ForeGroundLight"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Chroma", 2309, 2310, 2308, "ForeGroundCroma"},
    ValueRow{kPageEnvironment, ValueKind::Slider, "Hue", 2306, 2307, 2305, "ForeGroundHue"},

    ValueRow{kPageLighting, ValueKind::Angle, "Horizontal Angle", 2404, 0, 2401, "AngleH2"},
    ValueRow{kPageLighting, ValueKind::Angle, "Horizontal Angle", 2404, 0, 2401, "AngleH1"},
    ValueRow{kPageLighting, ValueKind::Angle, "Vertical Angle", 2403, 0, 2402, "AngleV2"},
    ValueRow{kPageLighting, ValueKind::Angle, "Vertical Angle", 2403, 0, 2402, "AngleV1"},
    ValueRow{kPageLighting, ValueKind::Slider, "Light Intensity", 2406, 2405, 0, "Light2"},
    ValueRow{kPageLighting, ValueKind::Slider, "Light Intensity", 2406, 2405, 0, "Light1"},
    ValueRow{kPageLighting, ValueKind::Slider, "Light Intensity", 2406, 2405, 0, "Light0"},
    ValueRow{kPageLighting, ValueKind::Check, "Primary", 2706, 0, 0, "ShadowEnableMain"},
    ValueRow{kPageLighting, ValueKind::Check, "Secondary", 2707, 0, 0, "ShadowEnableSub"},
    ValueRow{kPageLighting, ValueKind::Slider, "Shadow Weight", 2411, 2413, 2412, "ShadowWight"},
    ValueRow{kPageLighting, ValueKind::Slider, "Diffuse", 2414, 2416, 2415, "ShadowDif"},
    ValueRow{kPageLighting, ValueKind::Slider, "Distance", 2419, 2420, 2418, "ShadowDist"},

    ValueRow{kPageSetting, ValueKind::Setting, "Scale Standard", 0, 0, 0, "ModeSize"},
    ValueRow{kPageSetting, ValueKind::Setting, "Fixed", 0, 0, 0, "FixSize"},
    ValueRow{kPageSetting, ValueKind::Setting, "Texture Arrangement", 0, 0, 0, "TexLocate"},
    ValueRow{kPageSetting, ValueKind::Setting, "Save the lock state", 0, 0, 0, "SaveLock"},
    ValueRow{kPageSetting, ValueKind::Setting, "Clear outside of the object", 0, 0, 0, "EraseOut"},
};

// The row of `control` that edits `key`, or its first row when `key` is empty; nullptr for none.
constexpr const ValueRow* FindValueRow(int control, std::string_view key = {}) {
    for (const ValueRow& row : kValueRows)
        if (row.control == control && (key.empty() || key == row.key)) return &row;
    return nullptr;
}

}  // namespace editor
