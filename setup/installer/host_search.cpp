// The host searches of a Select choice and the detection of an existing installation.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/system_folders.h"
#include "setup/common/decimal_text.h"
#include "setup/common/text_limits.h"
#include "setup/installer/installer_session.h"

namespace setup {

namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder holding at least one entry besides "." and "..".
bool FolderHasEntries(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

// The registry path of a program's uninstall entry, below kUninstallRoot.
std::string UninstallKey(const std::string& name) {
    return std::string(kUninstallRoot) + "\\" + name;
}

}  // namespace

// Splits at commas into at most limit parts; any text after the limit-th part is dropped, not
// joined to the last part. a,,b gives a, an empty part and b; an empty text gives one empty part,
// and a trailing comma gives an empty last part.
std::vector<std::string> SplitCommas(const std::string& text, std::size_t limit) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (parts.size() < limit) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return parts;
}

// Reads an optional range written between the first two percent signs as start>end>step. Example:
// Host %1.0>2.0>0.5% gives before "Host ", an empty after, and start 1, end 2, step 0.5 in decimal
// mode. Without two percent signs the whole text is before and present stays false. Any '.' inside
// the signs switches to decimal mode, parsed with atof; otherwise each part goes through
// LeadingInteger.
SearchRange SearchRange::Parse(const std::string& text) {
    SearchRange r;
    const std::size_t first = text.find('%');
    const std::size_t second = first == std::string::npos ? first : text.find('%', first + 1);
    if (second == std::string::npos) {
        r.before = text;
        return r;
    }
    const std::string inside = text.substr(first + 1, second - first - 1);
    r.present = true;
    r.before = text.substr(0, first);
    r.after = text.substr(second + 1);
    r.decimal = inside.find('.') != std::string::npos;
    const std::size_t a = inside.find('>');
    const std::size_t b = a == std::string::npos ? a : inside.find('>', a + 1);
    // With no '>' the whole inside is the start, and the end and step come from empty texts.
    const std::string s = inside.substr(0, a);
    const std::string e =
        a == std::string::npos ? "" : inside.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    const std::string st = b == std::string::npos ? "" : inside.substr(b + 1);
    if (r.decimal) {
        r.start = std::atof(s.c_str());
        r.end = std::atof(e.c_str());
        r.step = std::atof(st.c_str());
    } else {
        r.start = LeadingInteger(s);
        r.end = LeadingInteger(e);
        r.step = LeadingInteger(st);
    }
    return r;
}

// The number of candidate values. It is 1 when no range is present or the step is not positive,
// and !(step > 0) also catches NaN. Example: 7>9>1 has trunc(2 / 1) = 2 steps, so Count is 3;
// 9>7>1 has -2 steps, which clamp to 0.
int SearchRange::Count() const {
    if (!present) return 1;
    if (!(step > 0)) return 1;
    // Worked out in doubles, which hold every count the texts can ask for, then held to the bound: a
    // range of millions of keys would keep the Searching page (which cannot be cancelled) busy for ever.
    const double steps =
        decimal ? std::trunc((end - start) / step) : std::trunc((end - start) / std::trunc(step));
    // An overflowing quotient such as 1e300 / 1e-300 gives the bound when it is positive; negative
    // infinity and NaN give 0.
    if (!std::isfinite(steps)) return steps > 0 ? kMaxSearchCandidates : 0;
    return int(std::clamp(steps + 1, 0.0, double(kMaxSearchCandidates)));
}

// Puts the value between before and after: decimal ranges with one digit after the point (1.5),
// whole ranges through WholeNumber (9).
std::string SearchRange::Text(double value) const {
    if (!present) return before;
    char number[64];
    if (decimal)
        std::snprintf(number, sizeof number, "%.1f", value);
    else
        std::snprintf(number, sizeof number, "%lld", WholeNumber(value));
    return before + number + after;
}

// Converts with truncation toward zero after clamping to plus or minus 9.2e18; NaN gives 0.
long long WholeNumber(double value) {
    if (std::isnan(value)) return 0;
    // Beyond these the conversion is undefined; no range of the texts reaches them.
    constexpr double kLimit = 9.2e18;
    return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

// The install folder is the host folder, with the script's main folder appended when the script
// names one, cut to kPathBuffer; the view hears of every change.
void InstallerSession::SetInstallFolderFromHost() {
    installFolder =
        CutText(script.main.empty() ? hostFolder : platform::JoinPath(hostFolder, script.main), kPathBuffer);
    if (view.installFolderShown) view.installFolderShown(installFolder);
}

// Both the registry name and the shown name are rebuilt from the portal's names, with the current
// decoration and the given middle part.
void InstallerSession::ApplyMiddleName(const std::string& middle) {
    registName = EffectiveName(portal.registName, decoration, middle);
    displayName = EffectiveName(portal.displayName, decoration, middle);
}

// A folder picked by hand clears any found-host state.
void InstallerSession::ChooseHostFolder(const std::string& folder) {
    hostFolder = CutText(folder, kPathBuffer);
    SetInstallFolderFromHost();
    state = InstallState::NotFound;
}

// Runs choice number index + 1 of the script's Select section (Item1 for index 0). Returns true
// only when a search was started. It returns false when an existing installation was taken or when
// the choice searches nothing; in that last case the host is the programs folder.
bool InstallerSession::RunSelectChoice(int index) {
    state = InstallState::NotFound;
    SelectChoice choice;
    choice.Read(folders.ScriptFile(), index + 1, language);
    hostLabel = choice.item;
    variants = choice.define;
    hostChoice = choice.SearchesHost();
    if (!choice.suffix.empty()) ApplyMiddleName(choice.suffix);
    // The old name exists only when the choice gives a suffix; CheckExisting tries it before the
    // current name.
    oldRegistName = choice.oldRegist.empty() ? "" : portal.registName + choice.oldRegist;
    searchMulti = choice.searchMulti;
    hostVersion = hostLabel;

    // A choice with a file-search level of 0 or less takes an existing installation before any
    // search, unticks help and runs no search.
    if (choice.searchFileLevel <= 0 && CheckExisting()) {
        helpTicked = false;
        return false;
    }
    if (!choice.searchPlugin.empty() || !choice.searchRegistName.empty() || !choice.searchFileName.empty()) {
        if (view.searchStarted) view.searchStarted();
        hosts.clear();
        hostNames.clear();
        // The three searches run in this order, each only when the one before found nothing; hosts
        // and names are emptied first, so a repeated choice does not mix its lists with an earlier
        // one.
        if (!SearchRegistry(choice.searchPlugin, choice.searchPluginRename) &&
            !SearchUninstallEntries(choice.searchRegistName, choice.searchRegistSub))
            SearchFiles(choice.searchFileName, choice.searchFileSub, choice.searchFileLevel);
        return true;
    }
    pathHost.clear();
    hostFolder = programsFolder;
    SetInstallFolderFromHost();
    return false;
}

bool InstallerSession::SearchRegistry(const std::string& list, const std::string& renameList) {
    hosts.clear();
    hostNames.clear();
    pathHost.clear();
    hostFolder = programsFolder;
    for (const std::string& entry : SplitCommas(list)) {
        const std::size_t slash = entry.rfind('\\');
        if (entry.empty() || slash == std::string::npos) break;
        std::string valueName = entry.substr(slash + 1);
        std::string subFolder;
        if (const std::size_t amp = valueName.rfind('&'); amp != std::string::npos) {
            subFolder = valueName.substr(amp + 1);
            valueName.resize(amp);
        }
        const SearchRange range = SearchRange::Parse(entry.substr(0, slash));
        const int count = range.Count();
        for (int i = 0; i < count; ++i) {
            std::string key = "SOFTWARE\\" + range.Text(range.Candidate(i));
            std::string name;
            // The text between two carets, or after a single one, is the host's name. Both signs
            // are taken out of the key, the later one first so that the earlier position stays
            // valid, and the first backslash in the name becomes a space.
            if (const std::size_t a = key.find('^'); a != std::string::npos) {
                const std::size_t b = key.find('^', a + 1);
                if (b != std::string::npos) {
                    name = key.substr(a + 1, b - a - 1);
                    key.erase(b, 1);
                } else {
                    name = key.substr(a + 1);
                }
                key.erase(a, 1);
                if (const std::size_t bs = name.find('\\'); bs != std::string::npos) name[bs] = ' ';
            }
            bool added = false;
            for (const platform::RegistryHive hive :
                 {platform::RegistryHive::CurrentUser, platform::RegistryHive::LocalMachine}) {
                platform::RegistryKey k;
                std::string value;
                if (k.Open(hive, key) && k.ReadString(valueName, value) && AddHostFolder(value, subFolder)) {
                    added = true;
                    break;
                }
            }
            // A name is pushed only together with a host, which keeps hostNames parallel to hosts
            // for SelectHost.
            if (added) hostNames.push_back(RenameHost(name, renameList));
            // With searchMulti 0 the first host ends both loops.
            if (searchMulti == 0 && !hosts.empty()) break;
        }
        if (searchMulti == 0 && !hosts.empty()) break;
    }
    // The first host becomes the chosen one, and its name becomes the middle name.
    if (hosts.empty()) return false;
    hostFolder = hosts[0];
    SetInstallFolderFromHost();
    hostVersion = hostNames[0];
    ApplyMiddleName(hostVersion);
    state = InstallState::HostFound;
    return true;
}

// Each comma-separated entry is range&replacement; an empty entry or one without '&' ends the
// list. A case-insensitive match with a candidate text returns the replacement, with the
// candidate's place from the start appended when that place is 2 or more. For Paint %7>9>1%&Paint
// Pro, "Paint 9" gives 9 - 7 + 1 = 3 and so "Paint Pro3", while "paint 7" gives just "Paint Pro".
// With no match the name comes back unchanged.
std::string InstallerSession::RenameHost(const std::string& displayName,
                                         const std::string& renameList) const {
    for (const std::string& entry : SplitCommas(renameList)) {
        const std::size_t amp = entry.rfind('&');
        if (entry.empty() || amp == std::string::npos) break;
        const SearchRange range = SearchRange::Parse(entry.substr(0, amp));
        const std::string replacement = entry.substr(amp + 1);
        const int count = range.Count();
        for (int i = 0; i < count; ++i) {
            const double v = range.Candidate(i);
            if (strcasecmp(range.Text(v).c_str(), displayName.c_str()) != 0) continue;
            // Decimal ranges number by the whole part of the distance from the start, so start 1.0
            // with value 2.0 gives 2.
            const long long k = range.decimal ? WholeNumber(v - range.start) + 1
                                              : WholeNumber(v) - WholeNumber(range.start) + 1;
            return k >= 2 ? replacement + std::to_string(k) : replacement;
        }
    }
    return displayName;
}

// Refuses paths under two characters, and any host once kMaxHosts are held. A sub-folder replaces
// the last part of the path when that sibling folder has entries: .../bin/paint with plug-ins
// becomes .../bin/plug-ins if that folder is not empty, and otherwise stays as it is.
bool InstallerSession::AddHostFolder(const std::string& path, const std::string& subFolder) {
    if (path.size() < 2 || int(hosts.size()) >= kMaxHosts) return false;
    std::string folder = path;
    if (folder.size() > 1 && folder.back() == platform::kPathSeparator) folder.pop_back();
    if (!subFolder.empty() && folder.find(platform::kPathSeparator) != std::string::npos &&
        platform::FileNamePart(folder) != subFolder) {
        const std::string candidate = platform::JoinPath(platform::FolderPart(folder), subFolder);
        if (FolderHasEntries(candidate)) folder = candidate;
    }
    hosts.push_back(CutText(folder, kPathBuffer));
    // The first host is shown at once, before the search ends.
    if (hosts.size() == 1) {
        hostFolder = hosts[0];
        SetInstallFolderFromHost();
    }
    return true;
}

// Takes the first name whose local-machine uninstall entry points at an existing folder. The
// sub-folder at the same place in subs as the last name tried (the hit, or the final name) is
// added to the host folder; when nothing was found it goes onto the programs folder. Example:
// Missing,Viewer with x,Plugins hits Viewer and adds Plugins.
bool InstallerSession::SearchUninstallEntries(const std::string& names, const std::string& subs) {
    pathHost.clear();
    hostFolder = programsFolder;
    const std::vector<std::string> nameList = SplitCommas(names);
    const std::vector<std::string> subList = SplitCommas(subs);
    std::size_t last = 0;
    for (std::size_t i = 0; i < nameList.size(); ++i) {
        last = i;
        platform::RegistryKey key;
        std::string location;
        if (key.Open(platform::RegistryHive::LocalMachine, UninstallKey(nameList[i])) &&
            key.ReadString("InstallLocation", location) && IsFolder(location)) {
            state = InstallState::HostFound;
            pathHost = hostFolder = location;
            break;
        }
    }
    if (last < subList.size() && !subList[last].empty())
        hostFolder = platform::JoinPath(hostFolder, subList[last]);
    SetInstallFolderFromHost();
    // The result reads state, which RunSelectChoice sets to NotFound before the searches run.
    return state == InstallState::HostFound;
}

// Uses the listing's d_type when it gives one; a link is never taken as a folder, whichever way
// its type is learned.
bool EntryIsFolder(const std::string& folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    // Some file systems do not tell the type in the listing: ask, without following a link.
    struct stat st;
    return lstat(platform::JoinPath(folder, entry.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A depth-first walk for a file named target, compared without case; found gets the folder that
// holds the first match. depth counts from 0 at the root, and a folder is entered only while depth
// < limit, so limit 2 searches the root, its children and its grandchildren, and nothing deeper.
struct FileSearch {
    std::string target;
    int limit;
    const SessionView& view;
    std::string found;

    bool Search(const std::string& folder, int depth) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return false;
        bool hit = false;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // Links are not followed: a link to a parent folder must not make the walk endless.
            if (EntryIsFolder(folder, *e)) {
                // Folders whose names start with '.', "." and ".." among them, are never entered;
                // each one sends a tick to the view.
                if (name[0] == '.') {
                    if (view.searchTick) view.searchTick();
                } else if (depth < limit && Search(platform::JoinPath(folder, name), depth + 1)) {
                    hit = true;
                }
            } else if (strcasecmp(name.c_str(), target.c_str()) == 0) {
                found = folder;
                hit = true;
            }
            // pump runs after every entry. A hit ends the walk at every level, because each caller
            // breaks when a recursive call returns true.
            if (view.pump) view.pump();
            if (hit) break;
        }
        closedir(dir);
        return hit;
    }
};

}  // namespace

// Looks for each non-empty name in the programs folder, then in the system's program folder, down
// to level folders deep; the folder of the first hit becomes both the host and pathHost. The
// sub-folder comes from the same position in subs as the last name tried.
bool InstallerSession::SearchFiles(const std::string& names, const std::string& subs, int level) {
    pathHost = "Host";
    hostFolder = programsFolder;
    const std::vector<std::string> nameList = SplitCommas(names);
    const std::vector<std::string> subList = SplitCommas(subs);
    std::size_t last = 0;
    // Each name is looked for in every program tree in turn, the programs folder first.
    const std::string roots[] = {programsFolder, platform::SystemProgramFolder()};
    bool found = false;
    for (std::size_t i = 0; i < nameList.size() && !found; ++i) {
        last = i;
        if (nameList[i].empty()) continue;
        for (const std::string& root : roots) {
            if (view.searchText) view.searchText("\r\nRoot:" + root + " Target:" + nameList[i]);
            FileSearch search{nameList[i], level, view, {}};
            if (search.Search(root, 0)) {
                found = true;
                state = InstallState::HostFound;
                pathHost = hostFolder = search.found;
                break;
            }
        }
    }
    // A sub-folder may lead out of the program's own folder ("../lib/..."): the result is kept plain.
    // Without a hit there is no such folder, and the programs folder is no stand-in for it: the place
    // where the system's program tree keeps its programs is.
    if (last < subList.size() && !subList[last].empty()) {
        const std::string& sub = subList[last];
        // Example without a hit, if the system program folder is /usr: ../lib/paint/plug-ins gives
        // /usr/bin/../lib/paint/plug-ins, which normalizes to /usr/lib/paint/plug-ins, and ..
        // gives /usr.
        const bool leadsOut = sub == ".." || sub.rfind("../", 0) == 0;
        const std::string base =
            !found && leadsOut ? platform::JoinPath(platform::SystemProgramFolder(), "bin") : hostFolder;
        hostFolder = std::filesystem::path(platform::JoinPath(base, sub)).lexically_normal();
    }
    SetInstallFolderFromHost();
    return state == InstallState::HostFound;
}

// Ignored with fewer than two hosts or with an index out of range; it reads hostNames at the same
// index, relying on both lists growing together in SearchRegistry.
void InstallerSession::SelectHost(int index) {
    if (hosts.size() < 2 || index < 0 || index >= int(hosts.size())) return;
    hostFolder = hosts[std::size_t(index)];
    SetInstallFolderFromHost();
    hostVersion = hostNames[std::size_t(index)];
    ApplyMiddleName(hostVersion);
}

// An installation counts only when the InstallLocation of the local-machine uninstall entry is an
// existing folder; the install folder then becomes that folder, and the versions decide the state.
bool InstallerSession::CheckInstalled(const std::string& name) {
    if (name.empty()) return false;
    platform::RegistryKey key;
    std::string location;
    if (!key.Open(platform::RegistryHive::LocalMachine, UninstallKey(name)) ||
        !key.ReadString("InstallLocation", location) || !IsFolder(location))
        return false;
    installFolder = CutText(location, kPathBuffer);
    pathHost.clear();
    hostFolder = programsFolder;
    std::string major, minor;
    key.ReadString("MajorVer", major);
    key.ReadString("MinorVer", minor);
    // A missing MajorVer or MinorVer is read as an empty text; any portal version below 1 is
    // raised to 1, so 0.50 becomes 1.0.
    oldPortalVersion = ProfileVersion(major, minor);
    if (oldPortalVersion < 1) oldPortalVersion = 1;
    const std::string installedTitle = ProfilePath(installFolder, script.title);
    struct stat st;
    if (stat(installedTitle.c_str(), &st) != 0) {
        oldTitleVersion = 0;
        // With no title profile, the state is the script's ExceptUpdate number read as an
        // InstallState.
        state = InstallState(script.exceptUpdate);
    } else {
        TitleProfile installed;
        installed.Read(installedTitle);
        oldTitleVersion = installed.Version();
        if (oldTitleVersion < 1) oldTitleVersion = 1;
        // The state is Update when either installed version is older than the one being installed,
        // and Newest otherwise: installed portal 2.00 with title 2.99, against 2.00 and 3.00,
        // gives Update.
        if (oldPortalVersion < newPortalVersion || oldTitleVersion < newTitleVersion)
            state = InstallState::Update;
        else
            state = InstallState::Newest;
    }
    if (view.installFolderShown) view.installFolderShown(installFolder);
    return true;
}

// The old registry name is tried first; when it finds nothing it is cleared, so later steps see no
// old name.
bool InstallerSession::CheckExisting() {
    if (CheckInstalled(oldRegistName)) return true;
    oldRegistName.clear();
    return CheckInstalled(registName);
}

}  // namespace setup
