// Expanding a page text before it is shown: conditional blocks and variables.
//
// A conditional block opens with "%<CONDITION NAME%" and a line end and closes with "%CONDITION>%"
// and a line end; it stays (markers removed) when the condition holds, else it goes whole. A NAME of
// "!" and a condition name negates it. Blocks do not nest: the first end marker closes the first start
// marker. Malformed blocks stay as they are.
//
// The text is expanded in passes until a pass changes nothing: each pass processes the first
// conditional block, then replaces the first occurrence of each variable in the given order. Finally
// one trailing CR LF is cut.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct TextVariable {
    std::string name;  // with its '%' signs, as "%HOST%"
    std::string value;
};

// Whether the condition `name` (without "!") holds.
using ConditionTest = std::function<bool(std::string_view name)>;

// Condition names longer than this leave the block as it is.
constexpr std::size_t kMaxConditionName = 26;

// The most an expanded text may grow to: far above any real page (a body holds at most 8191 bytes),
// low enough that a hostile text cannot make the expansion slow or large.
constexpr std::size_t kMaxExpandedText = 65536;

// A pass limit ends the expansion when a value contains its own variable (which would otherwise
// never end): a text needs at most one pass per conditional block and per variable occurrence it
// holds, so the limit is their number, which an ordinary text never reaches before it is done. A
// replacement that would take the text past kMaxExpandedText ends the expansion too.
std::string ExpandPageText(std::string_view text, const ConditionTest& condition,
                           const std::vector<TextVariable>& variables);

}  // namespace setup
