/*
 * Packs the style's scripting keys into the host-kept parameter block. Offsets come at compile
 * time from the field table, integers go little-endian into 4-byte slots and paths into 256-byte
 * areas. The copy functions walk the scripting keys one way or the other.
 */
#include "filter/parameter_block.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t SlotSize(const StyleField& field) {
    return field.IsText() ? kBlockPathAreaSize : 4;
}

// Slot offsets by key position: the keys follow one another without gaps.
constexpr std::array<std::size_t, kScriptKeyCount + 1> BuildOffsets() {
    // Each key's slot size goes one cell ahead, so the running sum leaves in cell k the bytes of
    // all keys before k.
    std::array<std::size_t, kScriptKeyCount + 1> sizes{};
    for (const StyleField& field : style_field_rows::kTable)
        if (field.keyIndex >= 0) sizes[field.keyIndex + 1] = SlotSize(field);
    for (int k = 1; k <= kScriptKeyCount; ++k)
        sizes[k] += sizes[k - 1];
    return sizes;
}

constexpr std::array<std::size_t, kScriptKeyCount + 1> kOffsets = BuildOffsets();
// Keys 0..23 are integers (24 × 4 = 96), key 24 is a path (352 − 96 = 256), keys 25..36 are
// integers (48 bytes), key 37 is a path, and the remaining keys fill the 84 bytes up to 740.
static_assert(kOffsets[24] == 96 && kOffsets[25] == 352 && kOffsets[37] == 400 && kOffsets[38] == 656);
static_assert(kOffsets[kScriptKeyCount] == kBlockShowDialog);

}  // namespace

std::size_t BlockOffset(const StyleField& field) {
    // A field without a key answers the block size, past every slot; the readers and writers
    // expect keyed fields.
    return field.keyIndex >= 0 ? kOffsets[field.keyIndex] : kParameterBlockSize;
}

int32_t ReadBlockInteger(ConstParameterBlock block, const StyleField& field) {
    const uint8_t* p = block.data() + BlockOffset(field);
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

void WriteBlockInteger(ParameterBlock block, const StyleField& field, int32_t value) {
    uint8_t* p = block.data() + BlockOffset(field);
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string ReadBlockText(ConstParameterBlock block, const StyleField& field) {
    const uint8_t* area = block.data() + BlockOffset(field);
    // A length byte of 255 still fits the area (1 + 255 bytes) and a 256-byte path buffer.
    return std::string(reinterpret_cast<const char*>(area + 1), area[0]);
}

void WriteBlockText(ParameterBlock block, const StyleField& field, std::string_view value) {
    uint8_t* area = block.data() + BlockOffset(field);
    const std::size_t length = std::min(value.size(), kBlockPathMax);
    // Clearing first leaves the byte after the characters, and area[255], always 0. A
    // 300-character path is stored as its first 254 characters with length byte 254.
    std::memset(area, 0, kBlockPathAreaSize);
    area[0] = static_cast<uint8_t>(length);
    std::memcpy(area + 1, value.data(), length);
}

int16_t RowsPerStrip(ConstParameterBlock block) {
    // Two little-endian bytes are read as signed: FF FF gives -1.
    return static_cast<int16_t>(block[kBlockRowsPerStrip] | block[kBlockRowsPerStrip + 1] << 8);
}

void SetRowsPerStrip(ParameterBlock block, int16_t rows) {
    const uint16_t v = static_cast<uint16_t>(rows);
    block[kBlockRowsPerStrip] = static_cast<uint8_t>(v);
    block[kBlockRowsPerStrip + 1] = static_cast<uint8_t>(v >> 8);
}

void ClearNewBlock(ParameterBlock block) {
    std::fill(block.begin(), block.end(), uint8_t{0});
    SetRowsPerStrip(block, 1);
}

void CopyLiveToBlock(const StyleParameters& style, ParameterBlock block) {
    for (const StyleField* field : ScriptKeys()) {
        if (field->IsText())
            WriteBlockText(block, *field, GetText(*field, style));
        else
            WriteBlockInteger(block, *field, GetInteger(*field, style));
    }
}

void CopyBlockToLive(ConstParameterBlock block, StyleParameters& style) {
    for (const StyleField* field : ScriptKeys()) {
        if (field->IsText())
            SetText(*field, style, ReadBlockText(block, *field));
        else
            SetInteger(*field, style, ReadBlockInteger(block, *field));
    }
}
