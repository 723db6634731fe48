// The removal program. `UnInstaller --unattended [--test] [--title NAME]...` removes the named titles
// (all of them without --title) without a window and writes the progress log to standard output; the
// exit status tells whether the removal succeeded. After a real removal of the whole portal the program
// deletes itself and the install folder once it has ended.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/named_mutex.h"
#include "platform/ui_services.h"
#include "setup/common/setup_folders.h"
#include "setup/uninstaller/removal_session.h"
#include "setup/uninstaller/self_deletion.h"

#ifdef SHEENOVA_UNINSTALLER_WINDOW
#include <QApplication>

#include "platform/display.h"
#include "platform/qt_ui.h"
#include "setup/uninstaller/uninstaller_dialog.h"
#endif

namespace {

// The mutex name shared by every running removal program, so that a second one sees AlreadyExists.
constexpr const char* kMutexName = "PemberlowUnInstaller";

// Returns 2, the exit status used for command-line mistakes; a --title name matching no title and
// a failed unattended start return 2 as well.
int Usage() {
    std::fprintf(stderr,
                 "usage: UnInstaller [--unattended] [--test] [--title NAME]...\n"
                 "  (no option)   the removal wizard\n"
                 "  --unattended  remove without a window, the progress log on standard output\n"
                 "  --test        a dry run: nothing is deleted, the log lists what would go\n"
                 "  --title NAME  remove this title (its name or its log's base name); all without it\n");
    return 2;
}

// readlink does not add a terminating zero, so only n bytes are taken and one byte is kept spare.
// A failure or an empty result gives "", and a path longer than 4095 bytes is cut.
std::string ProgramFile() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), std::size_t(n)) : "";
}

// Selects the titles named on the command line, or all of them. False when a name matches no title.
bool SelectTitles(setup::RemovalSession& session, const std::vector<std::string>& names) {
    // With no names, every title starts selected; with names, every title starts unselected and
    // the names only add to the selection.
    for (std::size_t i = 0; i < session.titles.size(); ++i)
        session.selected[i] = names.empty();
    for (const std::string& name : names) {
        bool found = false;
        for (std::size_t i = 0; i < session.titles.size(); ++i) {
            const setup::InstalledTitle& t = session.titles[i];
            // Base name of the title's log without its folder and extension, for example
            // "/opt/p/logs/Game1.log" gives "Game1".
            std::string base = t.log.substr(t.log.rfind('/') + 1);
            base.resize(base.rfind('.'));
            // The match ignores case and is tried against the title's name, its log's base name
            // and its shown name when that is not empty. One name may select several titles.
            if (strcasecmp(name.c_str(), t.name.c_str()) == 0 ||
                strcasecmp(name.c_str(), base.c_str()) == 0 ||
                (!t.shown.empty() && strcasecmp(name.c_str(), t.shown.c_str()) == 0)) {
                session.selected[i] = found = true;
            }
        }
        // The first unknown name ends the selection, and nothing is removed.
        if (!found) {
            std::fprintf(stderr, "UnInstaller: no installed title is named %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

int RunUnattended(setup::RemovalSession& session, const std::vector<std::string>& names) {
    if (!SelectTitles(session, names)) return 2;
    // Checked before anything is deleted: a non-empty path means a running program holds a file,
    // and the run stops with status 1.
    const std::string busy = session.FileInUse();
    if (!busy.empty()) {
        std::fprintf(stderr, "UnInstaller: a running program holds %s: close it and run the removal again\n",
                     busy.c_str());
        return 1;
    }
    std::size_t printed = 0;
    // The callback takes each log it gets as the whole text so far, and `printed` marks how far it
    // has already been written. Growing from 10 to 25 characters prints only characters 10 to 24.
    // Carriage returns are dropped, so standard output has plain '\n' line ends.
    session.view.progressText = [&printed](const std::string& log) {
        for (; printed < log.size(); ++printed)
            if (log[printed] != '\r') std::fputc(log[printed], stdout);
        std::fflush(stdout);
    };
    session.Remove();
    if (session.errorCount != 0) std::fprintf(stderr, "UnInstaller: %d errors\n", session.errorCount);
    // The exit status is 0 only when the removal counted no errors.
    return session.errorCount == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool unattended = false, test = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        // "--title" as the last argument, with no name after it, falls through to Usage like any
        // unknown option.
        if (std::strcmp(argv[i], "--unattended") == 0)
            unattended = true;
        else if (std::strcmp(argv[i], "--test") == 0)
            test = true;
        else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc)
            names.push_back(argv[++i]);
        else
            return Usage();
    }
    // Titles can only be named for an unattended removal; the wizard chooses them itself.
    if (!unattended && !names.empty()) return Usage();
#ifndef SHEENOVA_UNINSTALLER_WINDOW
    if (!unattended) {
        std::fprintf(stderr, "UnInstaller: this build has no window; use --unattended\n");
        return Usage();
    }
#endif

    // A second removal program ends at once.
    platform::NamedMutex mutex;
    // A second program ends with status 1 and says why only in unattended mode, since the wizard
    // has no console to write to.
    if (mutex.Create(kMutexName) == platform::NamedMutex::Result::AlreadyExists) {
        if (unattended) std::fprintf(stderr, "UnInstaller: another removal is running\n");
        return 1;
    }

    const std::string module = setup::RunningModuleFolder();
    int status = 0;
    // The session lives outside the block below, because its selfDeletion flag, its folders and
    // its install folder are still read after the block's objects are gone.
    setup::RemovalSession session;
    {
        setup::ModuleDirectory moduleDirectory(module);
        setup::SetupFolders folders = setup::DetermineFolders(module);
        // --test turns a real installation into a dry run and points source and script at the
        // program's own folder; an installation already in test mode is left as it is.
        if (test && !folders.testMode) {
            folders.testMode = true;
            folders.source = folders.script = module;
        }
#ifdef SHEENOVA_UNINSTALLER_WINDOW
        if (!unattended) {
            if (!platform::GuiAvailable()) {
                std::fprintf(stderr, "UnInstaller: no display to show the wizard on; use --unattended\n");
                return 2;
            }
            // The QApplication is only created after the display check, inside the wizard branch.
            QApplication app(argc, argv);
            platform::QtUi ui;
            platform::ScopedUi scoped(&ui);
            // A failed start shows the CannotRun text in a message box with its own caption and
            // ends with status 1.
            if (!session.Start(folders)) {
                platform::MessageRequest message;
                message.text = session.strings.String(setup::kRemovalStrCannotRun);
                message.caption = session.strings.String(setup::kRemovalDlgMessageCaption);
                message.icon = platform::Icon::Exclamation;
                platform::Ui().ShowMessage(message);
                return 1;
            }
            setup::UnInstallerDialog dialog(session);
            // Closed through Cancel is no removal; one with errors is no clean one.
            status = dialog.exec() == QDialog::Accepted && session.errorCount == 0 ? 0 : 1;
        }
#endif
        if (unattended) {
            // An unattended start that fails writes the same CannotRun text to standard error but
            // ends with status 2.
            if (!session.Start(folders)) {
                std::fprintf(stderr, "UnInstaller: %s\n",
                             session.strings.String(setup::kRemovalStrCannotRun).c_str());
                return 2;
            }
            status = RunUnattended(session, names);
        }
    }
    mutex.Close();
    // Self-deletion needs the session to ask for it and runs only outside test mode, so --test
    // never deletes the program or its folder.
    if (session.selfDeletion && !session.folders.testMode)
        setup::StartSelfDeletion(ProgramFile(), session.installFolder);
    return status;
}
