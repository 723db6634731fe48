// The setup program's working state and its non-visual work: the host searches, the detection of an
// existing installation, the placement of File entries and the installation pass with its logs. The
// wizard window and the unattended run both drive one session; what the session shows goes through its
// view callbacks, so that it runs the same with or without a window.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/common/effective_names.h"
#include "setup/common/install_logs.h"
#include "setup/common/install_state.h"
#include "setup/common/profile_keys.h"
#include "setup/common/setup_folders.h"
#include "setup/common/setup_script.h"
#include "setup/common/shell_folders.h"
#include "setup/common/string_table.h"
#include "setup/installer/installer_strings.h"

namespace setup {

// At most this many hosts are held.
constexpr int kMaxHosts = 50;
// The progress log keeps at most this many bytes.
constexpr std::size_t kProgressLogSize = 65536;

// How ClassifyFile decides a File entry.
enum class FileDecision { Skip = 0, New = 1, Update = 2, Overwrite = 3 };

// Bits of a File entry's flags.
enum FileFlag : int {
    kFlagOverwrite = 1,
    kFlagKeep = 2,
    kFlagNeverCopy = 4,
    kFlagNoRecord = 8,
    kFlagSupport = 16,
    kFlagLocalCopies = 32,
    kFlagWindowsFolder = 64,
    kFlagSystemFolder = 128,
};

struct FileClass {
    FileDecision decision = FileDecision::Skip;
    long long difference = 0;  // bytes the copy adds to the disk
    std::string name;          // the entry without its flags
    std::string localName;     // the name of the per-user copies
    std::string source;
    std::string destination;
    int flags = 0;
    bool valid = true;  // false for a name that would leave its folder
};

// What a session shows while it works. Every callback may be left empty.
struct SessionView {
    std::function<void(const std::string&)> progressText;  // the whole progress log after each line
    std::function<void(int)> progressBar;                  // percent of the steps done
    std::function<void()> searchStarted;                   // a search begins: the Searching page shows
    std::function<void(const std::string&)> searchText;    // appended to the Searching page's text
    std::function<void()> searchTick;                      // the searching bar moves by one
    std::function<void()> pump;                            // keeps a window alive during long work
    std::function<void(const std::string&)> installFolderShown;
};

class InstallerSession {
  public:
    // Reads the script, the profiles and the special folders for `folders`.
    void Start(const SetupFolders& folders);

    // --- host search and existing installations
    // Runs the Select choice with item index `index` (from 0). True when a search ran (the wizard
    // then shows the search result page), false when it goes on past it.
    bool RunSelectChoice(int index);
    bool SearchRegistry(const std::string& list, const std::string& renameList);
    bool SearchUninstallEntries(const std::string& names, const std::string& subs);
    bool SearchFiles(const std::string& names, const std::string& subs, int level);
    std::string RenameHost(const std::string& displayName, const std::string& renameList) const;
    bool AddHostFolder(const std::string& path, const std::string& subFolder);
    bool CheckInstalled(const std::string& registName);
    bool CheckExisting();
    void SelectHost(int index);
    // Host folder chosen by hand: the install folder follows and the state is NotFound again.
    void ChooseHostFolder(const std::string& folder);

    // --- file placement
    FileClass ClassifyFile(std::string_view entry) const;
    void CopyEntry(std::string_view entry);
    // The first destination of a File entry to be replaced that a running program holds; empty when
    // none is held.
    std::string FileInUse() const;
    long long SpaceNeeded() const;

    // --- the installation pass
    void ComputeTotals();
    void Install();
    // Appends one line to the progress log.
    void Log(bool step, bool ok, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void Record(const char* list, const std::string& text, bool portalLog);
    // Writes one value of the portal or title log; a failure is an error line.
    bool WriteLog(const char* section, const char* key, const std::string& value, bool portalLog);
    // Refuses, each with an error line, the names of the script and profiles that become file names or
    // registry names and would leave their folder or key. False when one was refused.
    bool CheckNames();

    // The support files copied beside the product.
    std::vector<std::string> SupportFiles() const;
    // Whether `name` (a File entry's name) is one of them.
    bool IsSupportFile(const std::string& name) const;

    SessionView view;

    SetupFolders folders;
    SetupScript script;
    PortalProfile portal;
    TitleProfile title;
    ShellFolders shell;
    std::string portalProfileFile;  // "Portal.pro"
    std::string titleProfileFile;   // "Title.pro"

    InstallState state = InstallState::NotFound;
    std::string programsFolder;  // the default programs folder
    std::string hostFolder;
    std::string installFolder;
    std::string pathHost;     // %PATHHOST%
    std::string hostLabel;    // %HOST%
    std::string hostVersion;  // %HOSTVERSION%
    std::string variants;     // the chosen item's variant letters
    bool hostChoice = false;  // the chosen item searches for a host
    int searchMulti = 0;
    std::vector<std::string> hosts;
    std::vector<std::string> hostNames;  // the host list box's lines

    NameDecoration decoration;
    std::string registName;   // effective registration name
    std::string displayName;  // effective display name
    std::string oldRegistName;

    double newPortalVersion = 0, newTitleVersion = 0;
    double oldPortalVersion = 0, oldTitleVersion = 0;
    bool helpTicked = true;  // the Finish page's help box

    // Shortcut choices of the Ready page.
    int menuChoice = 0;     // 0..4
    int desktopChoice = 0;  // 0..2 (list mode)
    bool desktopTicked = true;

    std::string start, desktop;  // %START% and %DESKTOP%
    // %COMMAND%: how the first Command entry is called once installed (its name when its link lies on the
    // PATH, else the link's path, else the file in the install folder); empty without Command entries.
    std::string command;
    // An installation for everybody (by the administrator) links its commands into the common command
    // folder, any other into the user's own.
    bool systemInstall = false;
    // The program's texts; InstallerLocal.so, when Start finds it, supplies them instead unless the
    // user's locale asks for the program's own language.
    StringTable strings{InstallerStrings()};
    bool localLibraryFound = false;
    // The language of the texts in use (empty for the program's own): the page texts and the script's
    // texts are read in it.
    std::string language;

    std::string progressLog;
    int stepCount = 0;
    int stepTotal = 1;
    int errorCount = 0;

  private:
    void SetInstallFolderFromHost();
    void ApplyMiddleName(const std::string& middle);
    std::string LogFolder() const;
    std::string PortalLogPath() const;
    std::string TitleLogPath() const;
    void WriteUninstallEntry();
    void CreateFolderEntries();
    void WriteRegistryList(const char* list, bool localMachine);
    void CreateShortcuts();
    void CreateCommandLinks();
    // The icon of the desktop entries: the portal's icon in the install folder; empty without one.
    std::string ShortcutIcon() const;
    std::string CommandFolder() const;
    // %COMMAND% for `entry` of the Command list: through its link in the command folder, or not.
    std::string CommandCall(const std::string& entry, bool linked) const;
    void CreateShortcut(const std::string& link, const std::string& name, const std::string& description,
                        const std::string& target);
    // An action list without the items too long for a path buffer: those are never acted on.
    std::vector<std::string> List(const char* name) const;
    // One error line for each item List() leaves out.
    void RefuseOverlongEntries();
};

// A range of a search key: "%start>end>step%" with its candidates from end downward.
// A registry search range yields at most this many candidates.
constexpr int kMaxSearchCandidates = 1000;

struct SearchRange {
    bool present = false;
    bool decimal = false;
    double start = 0, end = 0, step = 0;
    std::string before, after;  // the text around the range

    static SearchRange Parse(const std::string& text);
    int Count() const;
    double Candidate(int i) const { return end - i * step; }
    std::string Text(double value) const;  // the text with the value written in
};

// Whether a listed entry of `folder` is a folder (a link to one is not); the file system is asked when
// the listing does not tell.
bool EntryIsFolder(const std::string& folder, const dirent& entry);

// `value` truncated to a whole number; out-of-range values are held at the ends, NaN is 0.
long long WholeNumber(double value);

// A text split at commas (at most `limit` parts).
std::vector<std::string> SplitCommas(const std::string& text, std::size_t limit = 50);

}  // namespace setup
