// Decimal numbers in texts, read as the C library's atoi does: leading blanks, an optional sign and
// the leading digits; anything else ends the number. Out-of-range values are held at the int limits.
#pragma once

#include <string_view>

namespace setup {

int LeadingInteger(std::string_view text);

}  // namespace setup
