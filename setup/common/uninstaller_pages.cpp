/*
 * Supplies the removal program's six page names with empty texts, its MULTI condition and its
 * variable list. A page text is expanded by passing that condition and those variables to
 * ExpandPageText.
 */
#include "setup/common/uninstaller_pages.h"

namespace setup {

std::vector<PageText> UnInstallerPages() {
    return {{"Welcome", "", ""}, {"Select", "", ""},   {"Ready", "", ""},
            {"Check", "", ""},   {"Progress", "", ""}, {"Finish", "", ""}};
}

bool UnInstallerCondition(const UnInstallerTextState& state, std::string_view name) {
    return name == "MULTI" && state.titleCount >= 2;
}

std::vector<TextVariable> UnInstallerVariables(const UnInstallerTextState& state) {
    return {
        {"%HOSTVERSION%", state.hostVersion}, {"%PORTAL%", state.portal},     {"%WINDOW%", state.window},
        {"%SELECT%", state.select},           {"%LOCATION%", state.location}, {"%OCCUPIDE%", state.occupied},
    };
}

std::string ExpandUnInstallerText(std::string_view text, const UnInstallerTextState& state) {
    // The lambda captures state by reference and is a temporary of this call.
    return ExpandPageText(
        text, [&](std::string_view name) { return UnInstallerCondition(state, name); },
        UnInstallerVariables(state));
}

}  // namespace setup
