// The installation pass: install folder, logs, uninstall entry, folders, files, per-user files,
// registry values and shortcuts, each a line of the progress log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/system_folders.h"
#include "platform/ui_services.h"
#include "setup/common/decimal_text.h"
#include "setup/common/install_logs.h"
#include "setup/common/text_limits.h"
#include "setup/installer/installer_session.h"

namespace setup {

namespace {

// Uses lstat, so a symbolic link counts as present even when what it points to is gone;
// CreateCommandLinks relies on that to leave a dangling link of someone else in place.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Whether `folder` is one of the folders of the PATH the program runs with.
bool OnPath(const std::string& folder) {
    // With PATH unset or an empty folder the answer is false; otherwise every colon-separated
    // entry is compared, first as text and then as the same file on disk.
    const char* path = std::getenv("PATH");
    if (!path || folder.empty()) return false;
    std::string rest = path;
    // The loop runs while from <= size, so a trailing empty entry is visited too; empty entries
    // are then skipped rather than taken as the current folder.
    for (std::size_t from = 0; from <= rest.size();) {
        // find gives npos after the last colon; clamping it to the size makes the last entry run
        // to the end of the text, and from = size + 1 then ends the loop.
        const std::size_t colon = std::min(rest.find(':', from), rest.size());
        const std::string entry = rest.substr(from, colon - from);
        // The error_code overload keeps a missing PATH folder from throwing; such an entry just
        // does not match.
        std::error_code failed;
        if (!entry.empty() && (entry == folder || std::filesystem::equivalent(entry, folder, failed)))
            return true;
        from = colon + 1;
    }
    return false;
}

// A text for a desktop entry's Exec key: quoted, with the characters the key reserves escaped.
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// A value of a desktop entry stays on one line.
std::string EntryValue(const std::string& text) {
    // Line breaks become spaces so a name or description cannot begin another key line in the
    // entry.
    std::string value;
    for (char c : text)
        value += (c == '\n' || c == '\r') ? ' ' : c;
    return value;
}

// Writes a desktop entry through a temporary file. A target that is no program is opened with the
// desktop's default application; the entry shows `icon` (a file) when one is given.
bool WriteDesktopEntry(const std::string& link, const std::string& name, const std::string& description,
                       const std::string& target, const std::string& icon) {
    // Writing to link.part and renaming means the link path holds either the former file or a
    // complete entry, never a half-written one.
    const std::string temporary = link + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // An executable target is run directly; any other file is handed to xdg-open.
        const bool program = access(target.c_str(), X_OK) == 0;
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << EntryValue(name) << "\n"
            << "Comment=" << EntryValue(description) << "\n"
            << "Exec=" << (program ? "" : "xdg-open ") << ExecArgument(target) << "\n"
            << "Path=" << EntryValue(std::string(platform::FolderPart(target))) << "\n";
        if (!icon.empty()) out << "Icon=" << EntryValue(icon) << "\n";
        out << "Terminal=false\n";
        // Closing before the check makes a failure while flushing the buffered text show up in the
        // stream state too.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // rename replaces the link in one step; when it fails the temporary file is removed so no
    // .part is left.
    if (std::rename(temporary.c_str(), link.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace

void InstallerSession::Start(const SetupFolders& setupFolders) {
    folders = setupFolders;
    // The texts first: the script's texts are read in their language.
    localLibraryFound = ChooseTexts(strings, folders.module, kInstallerLocalLibrary);
    language = strings.TextLanguage();
    script.Read(folders.ScriptFile(), language);
    // The profile file names are the script's portal and title names with the profile extension;
    // the logs later record them.
    portalProfileFile = script.portal + "." + kProfileExtension;
    titleProfileFile = script.title + "." + kProfileExtension;
    portal.Read(ProfilePath(folders.source, script.portal));
    title.Read(ProfilePath(folders.source, script.title));
    shell.Read();
    newPortalVersion = portal.Version();
    newTitleVersion = title.Version();
    // The script's suffix is split once and applied to both the registration name and the display
    // name.
    decoration = SplitSuffix(script.suffix);
    registName = EffectiveName(portal.registName, decoration);
    displayName = EffectiveName(portal.displayName, decoration);
    // The programs folder is cut to the path buffer length before it becomes the host folder from
    // which the install folder is derived.
    programsFolder = CutText(shell.programFiles, kPathBuffer);
    hostFolder = programsFolder;
    SetInstallFolderFromHost();
    menuChoice = script.readyItemMenu;
    desktopChoice = script.readyItemDesktop;
    // Running as root chooses the system-wide command folder in CommandFolder.
    systemInstall = geteuid() == 0;
}

// Items of kPathBuffer characters or more are dropped here rather than used cut;
// RefuseOverlongEntries reports each of them as an error line.
std::vector<std::string> InstallerSession::List(const char* name) const {
    std::vector<std::string> items = ReadActionList(folders.ScriptFile(), name, variants, language);
    std::erase_if(items, [](const std::string& item) { return item.size() >= kPathBuffer; });
    return items;
}

void InstallerSession::RefuseOverlongEntries() {
    // These lists are read directly, not through List, because List has already removed the
    // overlong items this loop must see.
    for (const char* list : {kFolderList, kFileList, kLocalSettingsList, kRegistryHklmList, kRegistryHkcuList,
                             kShortcutList, kCommandList})
        for (const std::string& item : ReadActionList(folders.ScriptFile(), list, variants, language))
            if (item.size() >= kPathBuffer)
                Log(false, false, "Entry Too Long [%s]: %.40s...", list, item.c_str());
}

// Each entry has the "name,flag" form of a File list item, so CopyEntry handles it the same way as
// the script's files.
std::vector<std::string> InstallerSession::SupportFiles() const {
    std::vector<std::string> files;
    for (const char* name : {kRemovalProgram, "UnInstaller.txt", kImageLibrary})
        files.push_back(std::string(name) + "," + std::to_string(kFlagSupport));
    if (localLibraryFound) {
        files.push_back(std::string("UnInstallerLocal.so,") + std::to_string(kFlagSupport));
        // The removal program's page texts in the Local library's language go with it, where the
        // package has them.
        const std::string texts = LanguageFileName(kRemovalTextFile, strings.LocalLanguage());
        // In test mode files are taken from the module folder instead of the source folder.
        const std::string from = folders.testMode ? folders.module : folders.source;
        struct stat st;
        if (texts != kRemovalTextFile && stat(platform::JoinPath(from, texts).c_str(), &st) == 0)
            files.push_back(texts + "," + std::to_string(kFlagSupport));
    }
    return files;
}

std::string InstallerSession::LogFolder() const {
    // In test mode both logs go to the source folder, so a dry run writes nothing inside an
    // install folder that is never made.
    return folders.testMode ? folders.source : installFolder;
}

std::string InstallerSession::PortalLogPath() const {
    return platform::JoinPath(LogFolder(), kPortalLogFile);
}

std::string InstallerSession::TitleLogPath() const {
    return platform::JoinPath(LogFolder(), script.title + "." + kTitleLogExtension);
}

void InstallerSession::ComputeTotals() {
    // Shortcuts are counted only in the same two states in which CreateShortcuts makes them, so
    // the step total matches the steps actually logged.
    const bool shortcuts = state == InstallState::NotFound || state == InstallState::HostFound;
    const std::vector<std::string> commands = List(kCommandList);
    stepTotal = 3 + 12 +
                int(List(kFolderList).size() + List(kFileList).size() + List(kLocalSettingsList).size() +
                    List(kRegistryHklmList).size() + List(kRegistryHkcuList).size() +
                    (shortcuts ? List(kShortcutList).size() : 0) + commands.size());
    // The first shortcut's name field presets start and desktop; CreateShortcuts overwrites them
    // with the shortcuts it actually makes.
    const std::vector<std::string> links = List(kShortcutList);
    if (!links.empty()) {
        const std::vector<std::string> fields = SplitCommas(links[0], 3);
        if (fields.size() >= 2) start = desktop = fields[1];
    }
    // The first command is assumed linked here; CreateCommandLinks sets command again from the
    // real outcome.
    command = commands.empty() ? "" : CommandCall(commands[0], true);
}

std::string InstallerSession::ShortcutIcon() const {
    // The portal's icon, as the uninstall entry names it.
    const std::string& icon = portal.displayIcon;
    // An icon path that would leave the install folder gives no icon, just like an empty one.
    return icon.empty() || !EntryStaysInside(icon) ? "" : platform::JoinPath(installFolder, icon);
}

std::string InstallerSession::CommandFolder() const {
    return systemInstall ? shell.commonCommands : shell.commands;
}

std::string InstallerSession::CommandCall(const std::string& entry, bool linked) const {
    const std::string name(platform::FileNamePart(entry));
    // Without a link, or with no command folder, the call is the full path inside the install
    // folder; for example bin/prog gives installFolder/bin/prog.
    if (!linked || CommandFolder().empty()) return platform::JoinPath(installFolder, entry);
    // A linked command is called by its bare name when the link folder is on PATH, and by the
    // link's full path otherwise.
    return OnPath(CommandFolder()) ? name : platform::JoinPath(CommandFolder(), name);
}

void InstallerSession::Install() {
    stepCount = 0;
    Log(true, true, "Destination: %s", installFolder.c_str());
    // Test mode never creates the destination; every other step still logs as in a real run.
    if (!folders.testMode) platform::MakeFolders(installFolder);

    // A name that would place a log outside its folder or the uninstall values elsewhere stops the
    // pass before anything is written.
    if (CheckNames()) {
        Log(true, true, "Create Portal Log: %s",
            std::string(platform::FileNamePart(PortalLogPath())).c_str());
        // The last argument chooses the log: true writes to the portal log and false to the title
        // log, as the two log headings here show.
        WriteLog("Portal", "Profile", platform::Quoted(portalProfileFile), true);
        WriteLog("Portal", "RegistName", platform::Quoted(registName), true);
        Log(true, true, "Create Title Log: %s", std::string(platform::FileNamePart(TitleLogPath())).c_str());
        WriteLog("Title", "Name", platform::Quoted(title.title), false);
        WriteLog("Title", "Profile", platform::Quoted(titleProfileFile), false);
        WriteLog("Title", "Image", platform::Quoted(title.displayImage), false);

        WriteUninstallEntry();
        // Overlong entries are reported before the lists run, because List has already dropped
        // them silently.
        RefuseOverlongEntries();
        CreateFolderEntries();
        // Support files are copied before the script's own files.
        for (const std::string& entry : SupportFiles())
            CopyEntry(entry);
        for (const std::string& entry : List(kFileList))
            CopyEntry(entry);
        // Per-user settings files are only recorded in the portal log at this point; nothing is
        // copied for them here.
        for (const std::string& entry : List(kLocalSettingsList)) {
            Record(kLocalSettingsList, entry, true);
            Log(true, true, "LocalSettings (Rec): %s", entry.c_str());
        }
        WriteRegistryList(kRegistryHklmList, true);
        WriteRegistryList(kRegistryHkcuList, false);
        CreateShortcuts();
        CreateCommandLinks();
    }
    // The count covers every error line logged during the pass, including those from CheckNames
    // when it stopped the pass.
    if (errorCount != 0) {
        Log(true, true, "\r\n*** %d Error Detected ***\r\n", errorCount);
        const int errors = errorCount;
        Log(true, true, "%s", FillMarks(strings.String(kStrErrorSummary), {std::to_string(errors)}).c_str());
    } else {
        Log(true, true, "OK");
    }
}

bool InstallerSession::CheckNames() {
    // Every name is checked without an early return, so each bad one gets its own error line.
    bool plain = true;
    const std::pair<const char*, const std::string*> files[] = {{"Portal", &script.portal},
                                                                {"Title", &script.title}};
    for (const auto& [key, name] : files)
        if (!PlainName(*name)) {
            Log(false, false, "Bad Profile Name [%s]: %s", key, name->c_str());
            plain = false;
        }
    // The registration name becomes a key below the uninstall root; an empty name or one with a
    // level such as ..\Run is refused.
    if (!SafeKeyName(registName)) {
        Log(false, false, "Registry Path Refused: %s", registName.c_str());
        plain = false;
    }
    return plain;
}

void InstallerSession::WriteUninstallEntry() {
    const std::string keyPath = std::string(kUninstallRoot) + "\\" + registName;
    platform::RegistryKey key;
    // In test mode no key is created, and the writes below are skipped, while the step lines and
    // the records stay the same.
    if (!folders.testMode) key.Create(platform::RegistryHive::LocalMachine, keyPath);
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", displayName},
        {"DisplayIcon", platform::JoinPath(installFolder, portal.displayIcon)},
        {"UninstallString", "\"" + platform::JoinPath(installFolder, kRemovalProgram) + "\""},
        {"InstallLocation", installFolder},
        {"Publisher", portal.publisher},
        {"MajorVer", portal.majorVer},
        {"MinorVer", portal.minorVer},
        {"HelpLink", portal.helpLink},
        {"URLInfoAbout", portal.urlInfoAbout},
        {"URLUpdateInfo", portal.urlUpdateInfo},
    };
    for (const auto& [name, value] : values) {
        Log(true, true, "Registry [Uninstall]: %s", name);
        if (!folders.testMode && !key.WriteString(name, value))
            Log(false, false, "WriteRegistry [LM:%s] %s <- %s", keyPath.c_str(), name, value.c_str());
        // All ten value names are recorded in the portal log, whether the write succeeded or not.
        Record("Registry Uninstall", name, true);
    }
    // An old registration is removed only after the new one has been written.
    if (oldRegistName.empty()) return;
    Log(false, true, ">>Delete Old Uninstall Registry: %s", oldRegistName.c_str());
    // Registry names compare without regard to case: an old name that differs only so is this entry.
    if (folders.testMode || platform::SamePathIgnoringCase(oldRegistName, registName) ||
        !SafeKeyName(oldRegistName))
        return;
    platform::RegistryKey old;
    if (old.Create(platform::RegistryHive::LocalMachine,
                   std::string(kUninstallRoot) + "\\" + oldRegistName)) {
        // Only the value names this entry writes are deleted from the old key before its subkey is
        // removed through the uninstall root.
        for (const auto& [name, value] : values)
            old.DeleteValue(name);
        platform::RegistryKey root;
        if (root.Open(platform::RegistryHive::LocalMachine, kUninstallRoot)) root.DeleteSubKey(oldRegistName);
    }
}

void InstallerSession::CreateFolderEntries() {
    for (const std::string& entry : List(kFolderList)) {
        // A folder that would resolve outside the install folder is refused with an error line and
        // neither created nor recorded.
        if (!EntryStaysInside(entry)) {
            Log(false, false, "Bad Folder Entry: %s", entry.c_str());
            continue;
        }
        Log(true, true, "Create Folder: %s", entry.c_str());
        const std::string path = platform::JoinPath(installFolder, entry);
        // The full path is recorded in the title log, not the script's relative entry.
        Record(kFolderList, path, false);
        if (!folders.testMode) platform::MakeFolders(path);
    }
}

void InstallerSession::WriteRegistryList(const char* list, bool localMachine) {
    const std::vector<std::string> entries = List(list);
    if (entries.empty()) return;
    // The key path comes from the list section's Path key, not from its items.
    const std::string keyPath = ReadRegistryPath(folders.ScriptFile(), list);
    const char* hiveMark = localMachine ? "LM" : "CU";
    const char* stepLine = localMachine ? "Registry [HKLM]: %s" : "Registry [HKCU]: %s";
    const platform::RegistryHive hive =
        localMachine ? platform::RegistryHive::LocalMachine : platform::RegistryHive::CurrentUser;
    // The path is recorded in the title log even when SafeKeyPath then refuses it.
    WriteLog(list, "Path", platform::Quoted(keyPath), false);
    Log(false, true, "Path: %s", keyPath.c_str());
    // A script writes below SOFTWARE only: a key at the hive's root or with relative levels is refused.
    if (!SafeKeyPath(keyPath)) {
        Log(false, false, "Registry Path Refused: %s", keyPath.c_str());
        return;
    }
    platform::RegistryKey key;
    if (!folders.testMode) key.Create(hive, keyPath);
    for (const std::string& entry : entries) {
        // Only the first '=' splits, so a value may itself contain '='.
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            Log(false, false, "Registry Syntax: %s", entry.c_str());
            continue;
        }
        const std::string name = entry.substr(0, equals);
        const std::string value = entry.substr(equals + 1);
        // Nothing can read back a longer value, so it is not written at all.
        if (value.size() > platform::kRegistryMaxRead) {
            Log(false, false, "Registry Value Too Long: %s", name.c_str());
            continue;
        }
        // A value in parentheses with at least one character inside is a number: "(3)" gives 3,
        // "(x)" gives 0 through LeadingInteger, and "()" stays the two-character string.
        const bool number = value.size() > 2 && value.front() == '(' && value.back() == ')';
        platform::RegistryKey existing;
        // A value that already exists is left unchanged and gets no step line, but it is still
        // recorded below.
        const bool present = existing.Open(hive, keyPath) && existing.HasValue(name);
        if (!present) {
            Log(true, true, stepLine, name.c_str());
            const bool written =
                folders.testMode ||
                (number
                     ? key.WriteNumber(name, std::uint32_t(LeadingInteger(value.substr(1, value.size() - 2))))
                     : key.WriteString(name, value));
            if (!written)
                Log(false, false, "WriteRegistry [%s:%s] %s <- %s", hiveMark, keyPath.c_str(), name.c_str(),
                    value.c_str());
        }
        Record(list, name, false);
    }
}

void InstallerSession::CreateShortcuts() {
    const std::vector<std::string> entries = List(kShortcutList);
    // Shortcuts are made only when no installation or only the host's was found; a rerun over an
    // existing installation adds none.
    if (entries.empty() || (state != InstallState::NotFound && state != InstallState::HostFound)) return;
    std::string desktopFolder;
    // In ready mode 1 the choice picks the all-users desktop (0), the user's desktop (1) or none;
    // otherwise the tick box can only give the all-users desktop.
    if (script.readyModeItem == 1) {
        if (desktopChoice == 0) desktopFolder = shell.commonDesktop;
        if (desktopChoice == 1) desktopFolder = shell.desktop;
    } else if (desktopTicked) {
        desktopFolder = shell.commonDesktop;
    }
    const std::string menus[] = {shell.commonPrograms, shell.commonStartMenu, shell.programs,
                                 shell.startMenu};
    // Choices 0 to 3 pick the all-users programs menu, the all-users start menu, the user's
    // programs menu or the user's start menu; any other value makes no menu entries.
    const std::string menuFolder = menuChoice >= 0 && menuChoice < 4 ? menus[menuChoice] : "";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const std::size_t first = entry.find(',');
        if (first == std::string::npos) {
            Log(false, false, "Bad Shortcut text: %s", entry.c_str());
            platform::Diagnostic("Bad Shortcut text: %s", entry.c_str());
            continue;
        }
        const std::string target = entry.substr(0, first);
        const std::size_t second = entry.find(',', first + 1);
        // Only the first two commas split the item, so a description may contain commas; with a
        // single comma the name runs to the end and the description is empty.
        const std::string name =
            entry.substr(first + 1, second == std::string::npos ? second : second - first - 1);
        const std::string description = second == std::string::npos ? "" : entry.substr(second + 1);
        if (!EntryStaysInside(target) || !EntryStaysInside(name)) {
            Log(false, false, "Bad Shortcut text: %s", entry.c_str());
            continue;
        }
        const std::string targetPath = platform::JoinPath(installFolder, target);
        if (!menuFolder.empty()) {
            // start ends up naming the last menu shortcut handled in this loop.
            start = name;
            CreateShortcut(platform::JoinPath(menuFolder, name + ".desktop"), name, description, targetPath);
        }
        // Only the first item of the list is put on the desktop.
        if (i == 0 && !desktopFolder.empty()) {
            desktop = name;
            CreateShortcut(platform::JoinPath(desktopFolder, name + ".desktop"), name, description,
                           targetPath);
        }
    }
}

void InstallerSession::CreateCommandLinks() {
    const std::vector<std::string> entries = List(kCommandList);
    const std::string folder = CommandFolder();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const std::string target = platform::JoinPath(installFolder, entry);
        // The link sits in the command folder under the entry's file name alone, so for example
        // bin/prog links as folder/prog.
        const std::string link = platform::JoinPath(folder, std::string(platform::FileNamePart(entry)));
        bool linked = false;
        // An entry that leaves the install folder, or an empty command folder, gives an error line
        // and no link.
        if (!EntryStaysInside(entry) || folder.empty()) {
            Log(false, false, "Bad Command Entry: %s", entry.c_str());
        } else if (LinkTarget(link) == target) {
            // The link of an earlier installation into the same folder: it is this one's too.
            Log(true, true, "Command Link (kept): %s", link.c_str());
            Record(kCommandList, link, false);
            linked = true;
        } else if (Exists(link)) {
            // Somebody else's file or link: it stays, and the removal will not touch it.
            Log(true, true, "Command Link (skip: another file is there): %s", link.c_str());
        } else {
            Log(true, true, "Command Link: %s -> %s", link.c_str(), target.c_str());
            // In test mode nothing is created, and the link counts as made and is recorded.
            if (!folders.testMode &&
                (!platform::MakeFolders(folder) || symlink(target.c_str(), link.c_str()) != 0)) {
                Log(false, false, "CreateCommandLink %s <- %s", link.c_str(), target.c_str());
            } else {
                Record(kCommandList, link, false);
                linked = true;
            }
        }
        // Only the first command decides what the finish page calls.
        if (i != 0) continue;
        command = CommandCall(entry, linked);
        if (linked && !OnPath(folder))
            Log(false, true,
                "Not on the PATH of this session: %s (a new login may add it; else add it to PATH to call %s "
                "by its name)",
                folder.c_str(), std::string(platform::FileNamePart(entry)).c_str());
    }
}

void InstallerSession::CreateShortcut(const std::string& link, const std::string& name,
                                      const std::string& description, const std::string& target) {
    // An existing file at the link path is left untouched and not recorded, so the removal will
    // not delete it.
    if (Exists(link)) {
        Log(true, true, "Shortcut (skip)");
        return;
    }
    Log(true, true, "Create Shortcut");
    // The menu and desktop folders are made only when something is written into them.
    if (!folders.testMode && (!platform::MakeFolders(std::string(platform::FolderPart(link))) ||
                              !WriteDesktopEntry(link, name, description, target, ShortcutIcon()))) {
        Log(false, false, "Save:%s", link.c_str());
        Log(false, false, "CreateShortcut %s <- %s", link.c_str(), target.c_str());
        return;
    }
    // Only entries written by this pass, or by a test mode run, are recorded for the removal.
    Record(kShortcutList, link, false);
}

}  // namespace setup
