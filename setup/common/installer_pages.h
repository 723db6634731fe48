// The setup program's page texts: its pages with their default headings, the conditions its texts may
// test and the variables they may hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/common/install_state.h"
#include "setup/common/page_expansion.h"
#include "setup/common/page_texts.h"
#include "setup/common/setup_strings.h"

namespace setup {

// Welcome, Title, License, Select, Searching, SearchOK, SearchNG, SearchIN, SearchPL, Destination,
// Update, Ready, Newest, Check, Progress, Finish.
std::vector<PageText> InstallerPages();

// The wizard's state as its texts see it.
struct InstallerTextState {
    InstallState installState = InstallState::NotFound;
    std::size_t shortcutCount = 0;  // entries of the Shortcut list
    bool hostChoice = false;        // the chosen Select item searches for a host
    std::string variants;           // the chosen item's variant letters

    std::string host = "Unkown";  // label of the chosen Select item
    std::string hostVersion;
    std::string portal;     // effective portal display name
    std::string orgPortal;  // portal display name as read
    std::string title;
    std::string destination;
    std::string pathHost;
    double portalOldVer = 0;
    double portalNewVer = 0;
    double titleOldVer = 0;
    double titleNewVer = 0;
    std::string start;
    std::string desktop;
    std::string portalMenu;
    std::string titleMenu;
    std::string occupied;  // the file found in use
    std::string command;   // how the installed command is called
    // %INSTALL%: strings 1205 and 1206 of the texts in use.
    std::string installWord = kStringInstall;
    std::string updateWord = kStringUpdate;
};

// SHORTCUT, UPDATE, HOME, NEWEST, EXIST, HOST, NGHOST, DESKTOP; any other name holds when one of its
// characters is one of the variant letters.
bool InstallerCondition(const InstallerTextState& state, std::string_view name);

// The variables in their replacement order.
std::vector<TextVariable> InstallerVariables(const InstallerTextState& state);

// Expands a page's heading or body with the state.
std::string ExpandInstallerText(std::string_view text, const InstallerTextState& state);

}  // namespace setup
