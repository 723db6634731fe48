/*
 * Builds the scripting-key order from the field table at compile time and checks the table with
 * static_asserts. It reads and writes a field's value inside a StyleParameters through the member
 * pointers its row holds. Lookups scan kStyleFields in order. IntegerSlot is the one place that
 * turns a row into an address, and the integer getters, setters and FindFieldAt all go through it.
 */
#include "filter/style_fields.h"

#include <charconv>
#include <cstring>

namespace {

// Places each keyed row at its keyIndex, not at its table position: Specular follows ColorW (key
// 17) in the table but lands at 21.
constexpr std::array<const StyleField*, kScriptKeyCount> BuildScriptKeys() {
    std::array<const StyleField*, kScriptKeyCount> keys{};
    for (const StyleField& field : style_field_rows::kTable)
        if (field.keyIndex >= 0) keys[field.keyIndex] = &field;
    return keys;
}

constexpr std::array<const StyleField*, kScriptKeyCount> kScriptKeys = BuildScriptKeys();

// Every key position is taken exactly once, and only fields with a code take one.
constexpr bool KeyOrderIsComplete() {
    std::array<int, kScriptKeyCount> taken{};
    for (const StyleField& field : style_field_rows::kTable) {
        // Fails the build for a row with a code but no key position, a position but no code, or a
        // position past the end.
        if ((field.code != 0) != (field.keyIndex >= 0) || field.keyIndex >= kScriptKeyCount) return false;
        if (field.keyIndex >= 0) ++taken[field.keyIndex];
    }
    for (int count : taken)
        if (count != 1) return false;
    return true;
}
static_assert(KeyOrderIsComplete());

// Every field says what it does: the command line's key list and the editor read it from the table.
constexpr bool EveryFieldIsDescribed() {
    for (const StyleField& field : style_field_rows::kTable)
        if (!field.description || field.description[0] == '\0') return false;
    return true;
}
static_assert(EveryFieldIsDescribed());
// The three rows beyond the keys are the unkeyed ColorH, ColorS and ColorV.
static_assert(style_field_rows::kTable.size() == kScriptKeyCount + 3);

// The integer slot of a field in a record (const or not); nullptr for a path field.
template <class Style>
auto IntegerSlot(const StyleField& field, Style& style) -> decltype(&style.Version) {
    if (field.integer) return &(style.*field.integer);
    // A light value is one element of a three-slot array member, chosen by lightIndex.
    if (field.lightArray) return &(style.*field.lightArray)[field.lightIndex];
    return nullptr;
}

}  // namespace

std::span<const StyleField* const, kScriptKeyCount> ScriptKeys() {
    return kScriptKeys;
}

const StyleField* FindFieldByName(std::string_view name) {
    for (const StyleField& field : kStyleFields)
        if (name == field.name) return &field;
    return nullptr;
}

const StyleField* FindFieldByCode(uint32_t code) {
    // Unkeyed rows carry code 0, so without this check a 0 would match ColorH.
    if (code == 0) return nullptr;
    for (const StyleField& field : kStyleFields)
        if (field.code == code) return &field;
    return nullptr;
}

const StyleField* FindFieldAt(const StyleParameters& style, const int32_t* slot) {
    // A path row's slot is nullptr, so without this check a null slot would match PathTexture.
    if (!slot) return nullptr;
    for (const StyleField& field : kStyleFields)
        if (IntegerSlot(field, style) == slot) return &field;
    return nullptr;
}

int32_t GetInteger(const StyleField& field, const StyleParameters& style) {
    const int32_t* slot = IntegerSlot(field, style);
    return slot ? *slot : 0;
}

void SetInteger(const StyleField& field, StyleParameters& style, int32_t value) {
    if (int32_t* slot = IntegerSlot(field, style)) *slot = value;
}

std::string_view GetText(const StyleField& field, const StyleParameters& style) {
    if (!field.text) return {};
    const char* buffer = style.*field.text;
    // strnlen stops at the buffer's end even when no terminator is present.
    return {buffer, strnlen(buffer, kPathBufferSize)};
}

bool SetText(const StyleField& field, StyleParameters& style, std::string_view value) {
    // At most kPathBufferSize - 1 bytes are stored, so the zeroed tail always leaves a terminator.
    if (!field.text || value.size() >= kPathBufferSize) return false;
    char* buffer = style.*field.text;
    std::memset(buffer, 0, kPathBufferSize);
    std::memcpy(buffer, value.data(), value.size());
    return true;
}

bool SetFromText(const StyleField& field, StyleParameters& style, std::string_view value) {
    if (field.IsText()) return SetText(field, style, value);
    int32_t number = 0;
    const char* first = value.data();
    const char* last = first + value.size();
    auto [end, error] = std::from_chars(first, last, number);
    // Rejects empty text, a leading '+' or space, trailing characters such as "12px", and values
    // beyond 32 bits.
    if (error != std::errc() || end != last) return false;
    SetInteger(field, style, number);
    return true;
}
