// The removal: each chosen title's files, folders, registry values and shortcuts, its title log, and
// when every title goes, the per-user data, the uninstall entry, the portal log and the support files.
#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "setup/common/install_logs.h"
#include "setup/common/setup_folders.h"
#include "setup/common/setup_script.h"
#include "setup/uninstaller/removal_session.h"

namespace setup {

namespace {

// Whether a link's target (an absolute path) lies inside `folder`, however either path is spelt.
bool LeadsInto(const std::string& target, const std::string& folder) {
    if (!platform::IsAbsolutePath(target) || folder.empty()) return false;
    if (target.rfind(folder + "/", 0) == 0) return true;
    for (std::filesystem::path p = std::filesystem::path(target).parent_path(); p != p.root_path();
         p = p.parent_path()) {
        std::error_code failed;
        if (std::filesystem::equivalent(p, folder, failed)) return true;
    }
    return false;
}

// A key goes only when nothing is left in it: values the removal did not list were not the
// installation's to take.
void DeleteKeyWhenEmpty(platform::RegistryHive hive, const std::string& path) {
    platform::RegistryKey key;
    if (key.Open(hive, path) && key.ValueNames().empty() && key.SubKeyNames().empty())
        platform::DeleteRegistryKey(hive, path);
}

}  // namespace

bool RemovalSession::Allowed(const std::string& path) {
    if (inUse_->Allows(path)) return true;
    Log(false, false, "Refused (outside the installation): %s", path.c_str());
    return false;
}

void RemovalSession::DeleteFile(const std::string& path) {
    if (Allowed(path) && !folders.testMode) DeleteEntry(path);
}

void RemovalSession::RemoveFolder(const std::string& path) {
    if (Allowed(path) && !folders.testMode) RemoveEmptyFolder(path);
}

void RemovalSession::Remove() {
    stepCount = 0;
    stepTotal = ComputeStepTotal();
    for (std::size_t t : Chosen())
        RemoveTitle(t);
    if (!AllChosen()) return;
    if (!localDataFolder.empty()) {
        Log(true, true, "\r\n>Local Settings:");
        RemoveUserData();
    }
    if (!ReadLogList(portalLog, "Registry Uninstall").empty()) RemoveUninstallEntry();
    Log(true, true, ">Portal Log: %s", std::string(platform::FileNamePart(portalLog)).c_str());
    if (!folders.testMode) DeleteEntry(portalLog);
    Log(true, true, ">Myself");
    std::vector<std::string> support = {kImageLibrary, kRemovalTextFile};
    // The page texts of the Local library's language came with it (whichever texts this run shows).
    const std::string texts = LanguageFileName(kRemovalTextFile, strings.LocalLanguage());
    if (texts != kRemovalTextFile) support.push_back(texts);
    for (const std::string& name : support) {
        Log(false, true, "%s", name.c_str());
        if (!folders.testMode) DeleteEntry(platform::JoinPath(installFolder, name));
    }
    selfDeletion = true;
    Log(false, true, "Require delete %s", kRemovalProgram);
}

void RemovalSession::RemoveTitle(std::size_t t) {
    const InstalledTitle& title = titles[t];
    Log(true, true, "\r\n\r\n>>%s", title.name.c_str());

    const std::vector<std::string> files = ReadLogList(title.log, kFileList);
    if (!files.empty()) Log(true, true, ">Files: %s", installFolder.c_str());
    for (const std::string& item : files) {
        if (Shared(t, kFileList, item)) continue;
        const std::string path = platform::JoinPath(installFolder, item);
        if (!EntryStaysInside(item) || !scope_.Allows(path)) {
            Log(false, false, "Refused (outside the installation): %s", item.c_str());
            continue;
        }
        if (folders.testMode)
            Log(false, true, "%s", item.c_str());
        else
            DeleteEntry(path);
    }

    const std::vector<std::string> folderItems = ReadLogList(title.log, kFolderList);
    if (!folderItems.empty()) Log(true, true, ">Folder");
    for (const std::string& item : folderItems) {
        if (Shared(t, kFolderList, item) || !Allowed(item)) continue;
        if (folders.testMode)
            Log(false, true, "%s", item.c_str());
        else
            RemoveEmptyFolder(item);
    }

    RemoveRegistryValues(t, kRegistryHklmList, true);
    RemoveRegistryValues(t, kRegistryHkcuList, false);

    const std::vector<std::string> links = ReadLogList(title.log, kShortcutList);
    if (!links.empty()) Log(true, true, ">Shortcut");
    for (const std::string& item : links) {
        if (Shared(t, kShortcutList, item) || !Allowed(item)) continue;
        if (folders.testMode)
            Log(false, true, "%s", item.c_str());
        else
            DeleteEntry(item);
    }

    // A command link goes only while it is the link the installation made, one into the install folder:
    // a file or another link put there since stays.
    const std::vector<std::string> commands = ReadLogList(title.log, kCommandList);
    if (!commands.empty()) Log(true, true, ">Command");
    for (const std::string& item : commands) {
        if (Shared(t, kCommandList, item) || !Allowed(item)) continue;
        if (!LeadsInto(LinkTarget(item), installFolder)) {
            Log(false, true, "%s (kept: not the installation's link)", item.c_str());
        } else if (folders.testMode) {
            Log(false, true, "%s", item.c_str());
        } else {
            DeleteEntry(item);
        }
    }

    Log(true, true, ">Title Log: %s", std::string(platform::FileNamePart(title.log)).c_str());
    if (!folders.testMode) DeleteEntry(title.log);
}

void RemovalSession::RemoveRegistryValues(std::size_t t, const char* list, bool localMachine) {
    const std::vector<std::string> names = ReadLogList(titles[t].log, list);
    const std::string path = platform::ReadProfileString(list, "Path", "", titles[t].log);
    if (names.empty() || path.empty()) return;
    Log(true, true, localMachine ? ">HKLM: %s" : ">HKCU: %s", path.c_str());
    // A log names keys below SOFTWARE only: a key at the hive's root or with relative levels is refused.
    if (!SafeKeyPath(path)) {
        Log(false, false, "Registry Path Refused: %s", path.c_str());
        return;
    }
    const platform::RegistryHive hive =
        localMachine ? platform::RegistryHive::LocalMachine : platform::RegistryHive::CurrentUser;
    platform::RegistryKey key;
    const bool open = !folders.testMode && key.Open(hive, path);
    int handled = 0;
    for (const std::string& name : names) {
        if (Shared(t, list, name)) continue;
        ++handled;
        if (folders.testMode)
            Log(false, true, "%s", name.c_str());
        else if (open)
            key.DeleteValue(name);
    }
    if (handled == 0) return;
    // The keys of the path from the innermost outwards, each while nothing is left in it; SOFTWARE stays.
    std::string rest = path;
    for (int i = 0; i < 10; ++i) {
        const std::size_t cut = rest.rfind('\\');
        if (cut == std::string::npos) break;
        if (folders.testMode)
            Log(false, true, "sub key:%s", rest.c_str() + cut + 1);
        else
            DeleteKeyWhenEmpty(hive, rest);
        rest.resize(cut);
    }
}

void RemovalSession::RemoveUninstallEntry() {
    Log(true, true, ">Delete Portal (HKLM:Uninstall)");
    if (!SafeKeyName(registName)) {
        Log(false, false, "Registry Path Refused: %s", registName.c_str());
        return;
    }
    const std::string path = std::string(kUninstallRoot) + "\\" + registName;
    const std::vector<std::string> names = ReadLogList(portalLog, "Registry Uninstall");
    if (folders.testMode) {
        for (const std::string& name : names)
            Log(false, true, "%s", name.c_str());
        Log(false, true, "sub key: %s", registName.c_str());
        return;
    }
    platform::RegistryKey key;
    if (!key.Open(platform::RegistryHive::LocalMachine, path)) return;
    for (const std::string& name : names)
        key.DeleteValue(name);
    DeleteKeyWhenEmpty(platform::RegistryHive::LocalMachine, path);
}

}  // namespace setup
