/*
 * Reads the installation's state and answers the questions the removal asks before it deletes
 * anything. Start reads the portal log in the install folder, then the portal profile it names,
 * then every title log, and builds the removal scope from the install folder and the shell
 * folders. It must succeed before the other methods run, since they read `titles`, `selected` and
 * `portalLog`. Chosen, AllChosen and Shared decide which titles go and which of their items stay
 * because a remaining title lists them too. Log appends to the progress text and drives the view's
 * callbacks, and ComputeStepTotal gives the step count the progress bar divides by.
 */
#include "setup/uninstaller/removal_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "setup/common/file_in_use.h"
#include "setup/common/install_logs.h"
#include "setup/common/progress_text.h"
#include "setup/common/setup_script.h"

namespace setup {

namespace {

// The progress log keeps at most this many bytes; each message at most this many.
constexpr std::size_t kProgressLogSize = 65536;
// vsnprintf cuts a longer message to 6399 characters plus its terminator.
constexpr std::size_t kMessageSize = 6400;
// Paths of the title list are at most this long.
constexpr std::size_t kTitlePathSize = 259;

// stat follows links, so a link to a regular file counts as a file. An empty path is false without
// calling stat.
bool IsFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The title logs of the folder, by name (the order the platform's own listing gives).
std::vector<std::string> TitleLogs(const std::string& folder) {
    // An empty folder name gives an empty list without calling opendir.
    std::vector<std::string> logs;
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) return logs;
    const std::string extension = std::string(".") + kTitleLogExtension;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The extension is matched without regard to case, and a name that is only the extension
        // is skipped.
        if (name.size() <= extension.size() ||
            strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) != 0)
            continue;
        const std::string path = platform::JoinPath(folder, name);
        // A path that is too long or is not a regular file is dropped without a message.
        if (path.size() <= kTitlePathSize && IsFile(path)) logs.push_back(path);
    }
    closedir(dir);
    // Sorting by full path makes the order independent of readdir, so the title indexes are stable
    // between sessions.
    std::sort(logs.begin(), logs.end());
    return logs;
}

}  // namespace

// Only a profile name that passes EntryStaysInside is joined to the install folder. Otherwise
// `profile` stays empty, IsFile fails, and Start returns false before any title is read.
bool RemovalSession::Start(const SetupFolders& setupFolders) {
    folders = setupFolders;
    ChooseTexts(strings, folders.module, kRemovalLocalLibrary);
    language = strings.TextLanguage();
    installFolder = folders.source;
    portalLog = platform::FileInFolder(installFolder, kPortalLogFile);
    const std::string profileName = platform::ReadProfileString("Portal", "Profile", "", portalLog);
    registName = platform::ReadProfileString("Portal", "RegistName", "", portalLog);
    const std::string profile =
        EntryStaysInside(profileName) ? platform::FileInFolder(installFolder, profileName) : "";
    if (!IsFile(portalLog) || !IsFile(profile)) return false;
    portal.Read(profile);
    // The three levels are names of one folder each; anything else names no per-user folder.
    localDataFolder.clear();
    const std::string levels[] = {portal.localFolderCompany, portal.localFolderProduct,
                                  portal.localFolderVersion};
    // One bad level, such as "../..", leaves localDataFolder empty, and then no per-user data is
    // touched.
    if (std::all_of(std::begin(levels), std::end(levels), [](const std::string& level) {
            return EntryStaysInside(level) && level.find(platform::kPathSeparator) == std::string::npos;
        }))
        localDataFolder = levels[0] + "/" + levels[1] + "/" + levels[2];

    titles.clear();
    for (const std::string& log : TitleLogs(installFolder)) {
        InstalledTitle t;
        t.log = log;
        // A title whose Profile entry is refused or empty is still listed, with an empty `shown`
        // text.
        const platform::ProfileDocument doc = platform::CachedProfile(log);
        t.name = doc.GetString("Title", "Name", "");
        t.image = doc.GetString("Title", "Image", "");
        const std::string titleProfile = doc.GetString("Title", "Profile", "");
        if (EntryStaysInside(titleProfile)) {
            TitleProfile p;
            p.Read(platform::JoinPath(installFolder, titleProfile));
            t.shown = p.title;
        }
        titles.push_back(t);
    }
    // Every selection is reset to false, one per title. A single title needs no selection, because
    // Chosen takes it anyway.
    selected.assign(titles.size(), false);
    // The portal has already been read at this point, but with no title logs there is nothing to
    // remove.
    if (titles.empty()) return false;

    shell.Read();
    // The scope is rebuilt from scratch so that a second Start does not keep the folders of the
    // first.
    scope_ = RemovalScope();
    scope_.Allow(installFolder);
    for (const std::string* folder :
         {&shell.commonPrograms, &shell.commonStartMenu, &shell.programs, &shell.startMenu, &shell.desktop,
          &shell.commonDesktop, &shell.commands, &shell.commonCommands})
        if (!folder->empty()) scope_.Allow(*folder);
    return true;
}

// With exactly one title, that title is chosen whether or not it was selected. Otherwise the
// result is the selected indexes in ascending order.
std::vector<std::size_t> RemovalSession::Chosen() const {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles.size() == 1 || selected[i]) chosen.push_back(i);
    return chosen;
}

// This is true for a single title, and also when there are no titles (0 == 0).
bool RemovalSession::AllChosen() const {
    return Chosen().size() == titles.size();
}

// When no title stays, nothing can keep an item, so the answer is false. Otherwise each title that
// is not chosen has its log reread for an exact match in the same list. For example, with titles
// 0, 1 and 2 and only 1 chosen, an item of 1 is looked up in the logs of 0 and 2.
bool RemovalSession::Shared(std::size_t title, const std::string& list, const std::string& item) const {
    if (titles.size() < 2 || AllChosen()) return false;
    const std::vector<std::size_t> chosen = Chosen();
    for (std::size_t other = 0; other < titles.size(); ++other) {
        if (other == title || std::find(chosen.begin(), chosen.end(), other) != chosen.end()) continue;
        const std::vector<std::string> items = ReadLogList(titles[other].log, list);
        if (std::find(items.begin(), items.end(), item) != items.end()) return true;
    }
    return false;
}

// This reads `selected` directly, not Chosen, so a single unselected title gives empty text. The
// numbers count only the selected titles: selecting index 1 alone gives "1. name".
std::string RemovalSession::SelectList() const {
    std::string text;
    int number = 0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (!selected[i]) continue;
        if (number > 0) text += "\r\n";
        text += std::to_string(++number) + ". " + titles[i].name;
    }
    return text;
}

// Items that are refused, shared or not regular files are skipped. The first file that is held
// open is returned as a full path.
std::string RemovalSession::FileInUse() const {
    for (std::size_t t : Chosen()) {
        for (const std::string& item : ReadLogList(titles[t].log, "File")) {
            if (!EntryStaysInside(item) || Shared(t, "File", item)) continue;
            const std::string path = platform::JoinPath(installFolder, item);
            if (!IsFile(path)) continue;
            if (FileHeldOpen(path)) return path;
        }
    }
    return "";
}

// A failed line gets the error mark in front and adds one to errorCount. The mark is also passed
// to AppendProgressLine along with the size cap.
void RemovalSession::Log(bool step, bool ok, const char* format, ...) {
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string line;
    if (!ok) {
        line += strings.String(kRemovalStrErrorMark);
        ++errorCount;
    }
    line += message;
    line += "\r\n";
    AppendProgressLine(progressLog, line, strings.String(kRemovalStrErrorMark), kProgressLogSize);
    if (view.progressText) view.progressText(progressLog);
    // The start callback fires only on the first step. The bar shows stepCount*100/stepTotal,
    // capped at 100: 3 steps of 8 give 37. A stepTotal of 0 gives 0.
    if (step) {
        if (stepCount == 0 && view.progressStarted) view.progressStarted();
        ++stepCount;
        if (view.progressBar)
            view.progressBar(stepTotal > 0 ? std::min(stepCount * 100 / stepTotal, 100) : 0);
    }
    if (view.pump) view.pump();
}

// When every title goes, the portal adds 3 steps, plus 1 if its uninstall registry list is not
// empty, minus 1 if there is no data folder. Each chosen title adds 2, plus 1 for each of its six
// lists that is not empty. For example, all chosen with an uninstall entry and a data folder, and
// one title listing only files and folders, gives 4 + 2 + 2 = 8.
int RemovalSession::ComputeStepTotal() const {
    int total = 0;
    if (AllChosen())
        total += 3 + (ReadLogList(portalLog, "Registry Uninstall").empty() ? 0 : 1) -
                 (localDataFolder.empty() ? 1 : 0);
    for (std::size_t t : Chosen()) {
        total += 2;
        for (const char* list :
             {kFileList, kFolderList, kRegistryHklmList, kRegistryHkcuList, kShortcutList, kCommandList})
            if (!ReadLogList(titles[t].log, list).empty()) ++total;
    }
    return total;
}

}  // namespace setup
