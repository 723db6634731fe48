// The GEGL operation's properties, one for every key `shaderhost apply --set` takes, made from the field
// table: the property's name is the key's name in lower case, its range the key's range, and one value
// below the range (the default) stands for "the style's value", so that a chosen style shows as it is
// and every key can still be changed on top of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/style_fields.h"

struct KeyProperty {
    const StyleField* field = nullptr;
    std::string name;        // "height", "pathtexture"
    int32_t styleValue = 0;  // a number property's default, meaning the style's value
    int32_t minimum = 0;     // styleValue, then the key's own range
    int32_t maximum = 0;
    int32_t uiMaximum = 0;    // the slider's end for keys without a range of their own
    std::string description;  // the table's words and the rule for the style's value
};

// Every settable key, in table order.
const std::vector<KeyProperty>& KeyProperties();

// Text properties: empty keeps the style's value, this text asks for no picture.
constexpr const char* kNoPicture = "-";

// The "KEY=VALUE" line a property's value adds on top of the style; empty when it keeps the style's.
std::string SettingLine(const KeyProperty& property, int32_t number, const std::string& text);
