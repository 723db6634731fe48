/*
 * Splits a Suffix at its first '*' and joins a name with that prefix, a middle text and the
 * postfix.
 */
#include "setup/common/effective_names.h"

namespace setup {

NameDecoration SplitSuffix(std::string_view suffix) {
    const std::size_t star = suffix.find('*');
    if (star == std::string_view::npos) return {std::string(suffix), ""};
    // Only the first '*' splits: "a*b*c" gives prefix "a" and postfix "b*c".
    return {std::string(suffix.substr(0, star)), std::string(suffix.substr(star + 1))};
}

std::string EffectiveName(std::string_view name, const NameDecoration& decoration, std::string_view middle) {
    std::string result(name);
    result.append(decoration.prefix).append(middle).append(decoration.postfix);
    return result;
}

}  // namespace setup
