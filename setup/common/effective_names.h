// The portal's registration and display names as the setup program uses them: the names as read,
// decorated by the script's Suffix ("prefix*postfix") and, for a chosen host, a middle text.
#pragma once

#include <string>
#include <string_view>

namespace setup {

struct NameDecoration {
    std::string prefix;
    std::string postfix;
};

// Text before the first '*' is the prefix, text after it the postfix; without '*' all is the prefix.
NameDecoration SplitSuffix(std::string_view suffix);

// name + prefix + middle + postfix.
std::string EffectiveName(std::string_view name, const NameDecoration& decoration,
                          std::string_view middle = "");

}  // namespace setup
