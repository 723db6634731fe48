// The parameter block: 748 bytes that the host keeps between calls, holding the scripted part of the
// style and a few call-control fields. Little-endian, laid out in scripting key order: integers as
// 32-bit values, each path as a 256-byte area of one length byte (0..254), the characters and a zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "filter/style_fields.h"
#include "filter/style_parameters.h"

constexpr std::size_t kParameterBlockSize = 748;
constexpr std::size_t kBlockPathAreaSize = 256;
// The longest path the block holds: the length byte, the characters and the zero fill the area.
constexpr std::size_t kBlockPathMax = 254;

// Call-control fields after the 59 keys.
constexpr std::size_t kBlockShowDialog = 740;    // 1: the next Start shows the editor dialog
constexpr std::size_t kBlockRowsPerStrip = 742;  // 16-bit signed
constexpr std::size_t kBlockReserved = 744;
constexpr std::size_t kBlockHostCapable = 745;
constexpr std::size_t kBlockHostRefused = 746;
constexpr std::size_t kBlockHostSecondFlag = 747;

using ParameterBlock = std::span<uint8_t, kParameterBlockSize>;
using ConstParameterBlock = std::span<const uint8_t, kParameterBlockSize>;

// Byte offset of a scripting key's slot; fields without a key have none and answer the block size.
std::size_t BlockOffset(const StyleField& field);

int32_t ReadBlockInteger(ConstParameterBlock block, const StyleField& field);
void WriteBlockInteger(ParameterBlock block, const StyleField& field, int32_t value);
// A path area: read by its length byte; written cut to 254 bytes, the rest of the area cleared.
std::string ReadBlockText(ConstParameterBlock block, const StyleField& field);
void WriteBlockText(ParameterBlock block, const StyleField& field, std::string_view value);

int16_t RowsPerStrip(ConstParameterBlock block);
void SetRowsPerStrip(ParameterBlock block, int16_t rows);

// A fresh block: every byte 0 (so no flag starts from leftovers) and rows per strip 1.
void ClearNewBlock(ParameterBlock block);

// After a confirmed editor run: every scripting key from the live record into the block.
void CopyLiveToBlock(const StyleParameters& style, ParameterBlock block);
// Before a run without the dialog: every scripting key from the block into the live record.
void CopyBlockToLive(ConstParameterBlock block, StyleParameters& style);
