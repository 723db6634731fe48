/*
 * Prints a double in fixed notation without the locale, keeps the whole part, then copies its
 * digits while putting a comma before each group of three counted from the right, stopping at the
 * width.
 */
#include "setup/common/format_thousands.h"

#include <algorithm>
#include <charconv>

namespace setup {

FormatThousands::FormatThousands(int width, bool rightAlign)
    : width_(std::clamp(width, 2, 255)), rightAlign_(rightAlign) {}

std::string FormatThousands::Format(double number) const {
    // Six decimals, cut at the decimal point; printed without the locale, which could make it a comma.
    char printed[400];
    const auto end =
        std::to_chars(printed, printed + sizeof printed, number, std::chars_format::fixed, 6).ptr;
    std::string whole(printed, end);
    // Fixed notation with six decimals always has a point, so this keeps only the whole part, cut
    // toward zero.
    whole = whole.substr(0, whole.find('.'));

    std::string out;
    std::size_t first = 0;
    if (!whole.empty() && whole[0] == '-') {
        out += '-';
        first = 1;
    }
    const std::size_t digits = whole.size() - first;
    for (std::size_t j = 0; j < digits && out.size() < std::size_t(width_); ++j) {
        // For 1234567 there are 7 digits, so commas go before j = 1 and j = 4: "1,234,567".
        if (j > 0 && (digits - j) % 3 == 0) {
            out += ',';
            // With width 4, 12345 gives "12,3": the comma fits at size 3 and one more digit fills
            // the width.
            if (out.size() >= std::size_t(width_)) break;
        }
        out += whole[first + j];
    }
    if (rightAlign_ && out.size() < std::size_t(width_)) out.insert(0, std::size_t(width_) - out.size(), ' ');
    return out;
}

}  // namespace setup
