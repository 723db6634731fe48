#include "setup/common/text_limits.h"

namespace setup {

std::string CutText(std::string_view text, std::size_t size) {
    if (size == 0) return "";
    if (text.size() < size) return std::string(text);
    std::size_t n = size - 1;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

}  // namespace setup
