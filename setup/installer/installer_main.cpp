// The setup program. `Installer --unattended [--test]` installs without a window and writes the
// progress log to standard output; the exit status tells whether the pass succeeded. The wizard exits
// with 1 when it was cancelled.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui_services.h"
#include "setup/common/setup_folders.h"
#include "setup/installer/unattended_run.h"

#ifdef SHEENOVA_INSTALLER_WINDOW
#include <QApplication>

#include "platform/qt_ui.h"
#include "setup/installer/installer_dialog.h"
#endif

namespace {

// Prints the options to standard error; 2 is the exit status for every bad command line.
int Usage() {
    std::fprintf(stderr,
                 "usage: Installer [--unattended [--select N]] [--test]\n"
                 "  (no option)   the installation wizard\n"
                 "  --unattended  install with every page's default, the progress log on standard output\n"
                 "  --select N    with --unattended: the Nth choice of the host list instead of the first\n"
                 "  --test        a dry run: only the logs are written, into the source folder\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool unattended = false, test = false;
    int choice = 0;
    // Any unknown argument ends the program with usage. --select needs a following number of at
    // least 1: "--select 3" gives choice 2, counting from 0. "--select 0" or a missing number
    // falls through to usage.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unattended") == 0)
            unattended = true;
        else if (std::strcmp(argv[i], "--select") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            choice = std::atoi(argv[++i]) - 1;
        else if (std::strcmp(argv[i], "--test") == 0)
            test = true;
        else
            return Usage();
    }
    // A nonzero choice is accepted only together with --unattended.
    if (choice != 0 && !unattended) return Usage();
#ifndef SHEENOVA_INSTALLER_WINDOW
    // Without a window, a plain "Installer" is refused and only the unattended run remains.
    if (!unattended) {
        std::fprintf(stderr, "Installer: this build has no window; use --unattended\n");
        return Usage();
    }
#endif

    const std::string module = setup::RunningModuleFolder();
    setup::ModuleDirectory moduleDirectory(module);
    setup::SetupFolders folders = setup::DetermineFolders(module);
    // When DetermineFolders did not already choose test mode, --test turns it on and reads the
    // source and script from the program's own folder.
    if (test && !folders.testMode) {
        folders.testMode = true;
        folders.source = folders.script = module;
    }
    setup::InstallerSession session;
#ifdef SHEENOVA_INSTALLER_WINDOW
    if (!unattended) {
        if (!platform::GuiAvailable()) {
            std::fprintf(stderr, "Installer: no display to show the wizard on; use --unattended\n");
            return 2;
        }
        // The QApplication and the Qt UI are set up before session.Start, and the dialog drives
        // that same session.
        QApplication app(argc, argv);
        platform::QtUi ui;
        platform::ScopedUi scoped(&ui);
        session.Start(folders);
        setup::InstallerDialog dialog(session);
        // Closed through Cancel (or after a pass with errors) is no installation.
        return dialog.exec() == QDialog::Accepted ? 0 : 1;
    }
#endif
    // progressText receives the whole log each time, so printed remembers how many bytes are
    // already written. When the log grows from 10 to 25 bytes, only bytes 10 to 24 go out, and
    // carriage returns are dropped.
    std::size_t printed = 0;
    session.view.progressText = [&printed](const std::string& log) {
        for (; printed < log.size(); ++printed)
            if (log[printed] != '\r') std::fputc(log[printed], stdout);
        std::fflush(stdout);
    };
    // The callback is set before the pass runs, so every progress line reaches standard output.
    session.Start(folders);
    std::string why;
    // choice is the zero-based host choice. why is printed whenever it is not empty, whether or
    // not the pass succeeded; the exit status is 0 or 1.
    const bool ok = setup::RunUnattended(session, why, choice);
    if (!why.empty()) std::fprintf(stderr, "Installer: %s\n", why.c_str());
    return ok ? 0 : 1;
}
