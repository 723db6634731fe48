/*
 * Fills the installer's side of the page texts: its default pages, the condition names its texts
 * can test and the variables they can hold, all read from one InstallerTextState.
 * ExpandInstallerText ties these together by handing InstallerCondition and the InstallerVariables
 * list to ExpandPageText, which replaces the variables in list order.
 */
#include "setup/common/installer_pages.h"

#include <charconv>

namespace setup {

namespace {

// Two decimals with a decimal point whatever the locale says.
std::string Version(double v) {
    // Room for the longest fixed form: the largest double has 309 integer digits, plus a sign, a
    // point and two decimals.
    char text[400];
    // std::to_chars ignores the locale, so 1.5 gives "1.50" and 2 gives "2.00"; ptr marks where
    // the digits end.
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

}  // namespace

std::vector<PageText> InstallerPages() {
    return {
        {"Welcome", "ようこそ", ""},
        {"Title", "", ""},
        {"License", "使用条件", ""},
        {"Select", "ホストプログラムの選択", ""},
        {"Searching", "", ""},
        {"SearchOK", "", ""},
        {"SearchNG", "", ""},
        {"SearchIN", "", ""},
        {"SearchPL", "", ""},
        {"Destination", "インストール先の選択", ""},
        {"Update", "", ""},
        {"Ready", "インストールの準備ができました", ""},
        {"Newest", "", ""},
        {"Check", "", ""},
        {"Progress", "インストール中．．．", ""},
        {"Finish", "インストールが終了しました", ""},
    };
}

// Named conditions are tested first, so "HOST" means hostChoice even when the variants hold an H;
// only an unknown name falls through to the letters.
bool InstallerCondition(const InstallerTextState& state, std::string_view name) {
    const InstallState s = state.installState;
    if (name == "SHORTCUT")
        return state.shortcutCount > 0 && (s == InstallState::NotFound || s == InstallState::HostFound);
    if (name == "UPDATE") return s == InstallState::Update;
    if (name == "HOME") return s == InstallState::PortalPresent;
    if (name == "NEWEST") return s == InstallState::Newest;
    if (name == "EXIST") return IsExisting(s);
    if (name == "HOST") return state.hostChoice;
    if (name == "NGHOST") return state.hostChoice && s == InstallState::NotFound;
    if (name == "DESKTOP") return !state.desktop.empty();
    // Holds when any character of the name is a variant letter: with variants "AB", "XYA" holds
    // and "C" does not, and empty variants hold for no name.
    return name.find_first_of(state.variants) != std::string_view::npos;
}

std::vector<TextVariable> InstallerVariables(const InstallerTextState& state) {
    const InstallState s = state.installState;
    // The three states without an installed portal take installWord; Update and Newest take
    // updateWord.
    const bool install =
        s == InstallState::NotFound || s == InstallState::HostFound || s == InstallState::PortalPresent;
    return {
        {"%HOST%", state.host},
        {"%HOSTVERSION%", state.hostVersion},
        {"%PORTAL%", state.portal},
        {"%ORGPORTAL%", state.orgPortal},
        {"%TITLE%", state.title},
        {"%DESTINATION%", state.destination},
        {"%PATHHOST%", state.pathHost},
        {"%PORTALOLDVER%", Version(state.portalOldVer)},
        {"%PORTALNEWVER%", Version(state.portalNewVer)},
        {"%TITLEOLDVER%", Version(state.titleOldVer)},
        {"%TITLENEWVER%", Version(state.titleNewVer)},
        {"%START%", state.start},
        {"%DESKTOP%", state.desktop},
        {"%PORTALMENU%", state.portalMenu},
        {"%TITLEMENU%", state.titleMenu},
        {"%OCCUPIDE%", state.occupied},
        {"%INSTALL%", install ? state.installWord : state.updateWord},
        {"%COMMAND%", state.command},
    };
}

std::string ExpandInstallerText(std::string_view text, const InstallerTextState& state) {
    return ExpandPageText(
        text, [&](std::string_view name) { return InstallerCondition(state, name); },
        InstallerVariables(state));
}

}  // namespace setup
