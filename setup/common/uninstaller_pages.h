// The removal program's page texts: its pages (all with an empty default heading), its one condition
// and its variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/common/page_expansion.h"
#include "setup/common/page_texts.h"

namespace setup {

// Welcome, Select, Ready, Check, Progress, Finish.
std::vector<PageText> UnInstallerPages();

struct UnInstallerTextState {
    std::size_t titleCount = 0;  // titles installed in the portal
    std::string hostVersion;     // the portal's registration name from the portal log
    std::string portal;          // portal display name
    std::string window;          // portal window name
    std::string select;          // the numbered list of chosen titles
    std::string location;        // the install folder
    std::string occupied;        // the file found in use
};

// MULTI: the portal has two or more titles. Any other name is false.
bool UnInstallerCondition(const UnInstallerTextState& state, std::string_view name);

// The variables in their replacement order.
std::vector<TextVariable> UnInstallerVariables(const UnInstallerTextState& state);

std::string ExpandUnInstallerText(std::string_view text, const UnInstallerTextState& state);

}  // namespace setup
