/*
 * Turns each settable style field into a property description, and turns a property's value back
 * into a setting line. A number property gets one value below the field's range as its default, or
 * -1 when the field has no lower bound, and that value means the style's own value. SettingLine
 * drops that value and empty text, so only changed keys reach the style.
 */
#include "gegl/key_properties.h"

#include <cctype>

#include "host/style_keys.h"

namespace {

KeyProperty Property(const StyleField& field) {
    KeyProperty p;
    p.field = &field;
    for (const char* c = field.name; *c; ++c)
        p.name += char(std::tolower(static_cast<unsigned char>(*c)));
    p.description = field.description;
    if (field.IsText()) {
        p.description += ". Empty: the style's picture; \"" + std::string(kNoPicture) + "\": none.";
        return p;
    }
    // A key that takes any whole number (a version, a size in pixels) is never negative in practice.
    const bool unbounded = field.minimum == style_field_rows::kIntMin;
    // For example, a minimum of 0 gives -1 and a minimum of 1 gives 0; unbounded fields take -1
    // and a slider ending at 10000.
    p.styleValue = unbounded ? -1 : field.minimum - 1;
    p.minimum = p.styleValue;
    p.maximum = field.maximum;
    p.uiMaximum = unbounded ? 10000 : field.maximum;
    p.description += ". " + std::to_string(p.styleValue) + ": the style's value.";
    return p;
}

}  // namespace

const std::vector<KeyProperty>& KeyProperties() {
    static const std::vector<KeyProperty> properties = [] {
        std::vector<KeyProperty> all;
        for (const StyleField* field : SettableFields())
            all.push_back(Property(*field));
        return all;
    }();
    return properties;
}

std::string SettingLine(const KeyProperty& property, int32_t number, const std::string& text) {
    const std::string key = property.field->name;
    if (property.field->IsText()) {
        if (text.empty()) return "";
        return key + "=" + (text == kNoPicture ? "" : text);
    }
    if (number == property.styleValue) return "";
    return key + "=" + std::to_string(number);
}
