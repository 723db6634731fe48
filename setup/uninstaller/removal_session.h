// The removal program's working state and its non-visual work: the installed titles read from the
// logs, the choice of titles and their shared items, the in-use check, and the removal with its
// progress log. The wizard window and the unattended run both drive one session.
#pragma once

#include <sys/types.h>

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
    // The program's texts; UnInstallerLocal.so, when Start finds it, supplies them instead unless the
    // user's locale asks for the program's own language.
    StringTable strings{UnInstallerStrings()};
    // The language of the texts in use (empty for the program's own): the page texts are read in it.
    std::string language;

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
    void RemoveUserFolder(const std::string& candidate, uid_t owner);
    void RemoveUninstallEntry();
    // Deletes `path` when the scope allows it (real mode); a refused path is an error line.
    bool Allowed(const std::string& path);
    void DeleteFile(const std::string& path);
    void RemoveFolder(const std::string& path);
    int ComputeStepTotal() const;

    // Narrows the deletions to `scope` while it lives.
    class ScopeInUse {
      public:
        ScopeInUse(RemovalSession& session, const RemovalScope& scope) : session_(session) {
            session_.inUse_ = &scope;
        }
        ~ScopeInUse() { session_.inUse_ = &session_.scope_; }

      private:
        RemovalSession& session_;
    };

    RemovalScope scope_;
    const RemovalScope* inUse_ = &scope_;
};

struct UserHome {
    std::string home;
    uid_t uid;
};

// The users' home folders: in a sandbox (`sandbox` not empty) the folders of sandbox/home (no name
// starting with "."), each with its owner; else the homes of the password database that are folders
// owned by their user ("/" is no home).
std::vector<UserHome> UserHomes(const std::string& sandbox);

struct UserDataFolder {
    std::string path;
    uid_t owner;  // whose logs are read in it (the administrator's too)
    bool operator==(const UserDataFolder&) const = default;
};

// The per-user data folders `localDataFolder` of every user: the current user's Local Application Data
// path `localAppData` first; when it lies inside `currentHome`, the same place inside each of `homes`.
std::vector<UserDataFolder> UserDataCandidates(const std::string& localAppData,
                                               const std::string& currentHome, uid_t currentUser,
                                               const std::vector<UserHome>& homes,
                                               const std::string& localDataFolder);

// The name of the user running the program; empty when it cannot be told.
std::string CurrentUserName();

}  // namespace setup
