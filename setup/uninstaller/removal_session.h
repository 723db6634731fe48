// The removal program's working state and its non-visual work: the installed titles read from the
// logs, the choice of titles and their shared items, the in-use check, and the removal with its
// progress log. The wizard window and the unattended run both drive one session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/common/profile_keys.h"
#include "setup/common/setup_folders.h"
#include "setup/common/shell_folders.h"
#include "setup/common/string_table.h"
#include "setup/uninstaller/removal_scope.h"
#include "setup/uninstaller/uninstaller_strings.h"

namespace setup {

struct InstalledTitle {
    std::string log;    // the title log's path
    std::string name;   // its Title/Name
    std::string shown;  // the title profile's Title: the text of the list
    std::string image;  // its Title/Image, a file of the install folder
};

// What a session shows while it works. Every callback may be left empty.
struct RemovalView {
    std::function<void(const std::string&)> progressText;  // the whole progress log after each line
    std::function<void(int)> progressBar;                  // percent of the steps done
    std::function<void()> progressStarted;                 // the first step: the bar shows
    std::function<void()> pump;                            // keeps a window alive during long work
};

class RemovalSession {
  public:
    // Loads the program's Local library when there is one, and reads the portal log, the portal profile
    // and the title logs of the install folder (the source folder). False when the portal log, the portal
    // profile or every title log is missing.
    bool Start(const SetupFolders& folders);

    // The titles to remove: the selected ones, or the only one.
    std::vector<std::size_t> Chosen() const;
    bool AllChosen() const;
    // An item of a chosen title that a title not chosen lists too (in the same list): it stays.
    bool Shared(std::size_t title, const std::string& list, const std::string& item) const;
    // The %SELECT% list: "1. name" for each selected title, one a line.
    std::string SelectList() const;

    // The first file of a chosen title that a running program holds; empty when none is held.
    std::string FileInUse() const;

    // The removal: the chosen titles, and the portal with the per-user data when all of them go.
    void Remove();
    // Appends one line to the progress log.
    void Log(bool step, bool ok, const char* format, ...) __attribute__((format(printf, 4, 5)));

    RemovalView view;
    // The program's texts; UnInstallerLocal.so, when Start finds it, supplies them instead.
    StringTable strings{UnInstallerStrings()};

    SetupFolders folders;
    std::string installFolder;  // the source folder
    std::string portalLog;
    std::string registName;  // Portal/RegistName of the portal log
    PortalProfile portal;
    std::string localDataFolder;  // company/product/version, or empty
    ShellFolders shell;
    std::vector<InstalledTitle> titles;
    std::vector<bool> selected;  // one per title

    std::string progressLog;
    int stepCount = 0;
    int stepTotal = 1;
    int errorCount = 0;
    // The removal took the portal: the program deletes itself after it has ended.
    bool selfDeletion = false;

  private:
    void RemoveTitle(std::size_t title);
    void RemoveRegistryValues(std::size_t title, const char* list, bool localMachine);
    void RemoveUserData();
    void RemoveUserFolder(const std::string& candidate);
    void RemoveUninstallEntry();
    // Deletes `path` when the scope allows it (real mode); a refused path is an error line.
    bool Allowed(const std::string& path);
    void DeleteFile(const std::string& path);
    void RemoveFolder(const std::string& path);
    int ComputeStepTotal() const;

    RemovalScope scope_;
};

// The per-user data folders `localDataFolder` of every user: the current user's Local Application Data
// path `localAppData` is split at the path part equal to `userName` into the users' root and the user
// part; each folder of the root (no name starting with ".") gives root/U/userPart/localDataFolder. When
// the name is no part of the path, or the root lies outside `sandbox` (when it is not empty), only the
// current user's folder.
std::vector<std::string> UserDataCandidates(const std::string& localAppData, const std::string& userName,
                                            const std::string& localDataFolder, const std::string& sandbox);

// The name of the user running the program; empty when it cannot be told.
std::string CurrentUserName();

}  // namespace setup
