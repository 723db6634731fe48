// Texts of the setup programs are read into fixed-size buffers: a value longer than its buffer is cut.
// Cuts fall on a character boundary, so that a cut UTF-8 text stays valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

// Buffer sizes, the terminator included.
constexpr std::size_t kPathBuffer = 260;
constexpr std::size_t kProfileValueBuffer = 256;

// `text` cut to at most size - 1 bytes (what a buffer of `size` bytes holds), never inside a UTF-8
// sequence.
std::string CutText(std::string_view text, std::size_t size);

}  // namespace setup
