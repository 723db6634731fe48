// installer_screenshots FOLDER: walks the wizard through every page on the installation package (a test
// run in a sandbox, so nothing is installed) and saves a picture of each page into FOLDER.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <ctime>

#include "platform/ui_services.h"
#include "setup/installer/installer_fixture.h"
#include "setup/installer/unattended_run.h"
#include "setup/installer/wizard_driver.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_screenshots FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    QDir().mkpath(argv[1]);
    PackageWizard wizard(true);
    setup::InstallerDialog& dialog = *wizard.dialog;
    dialog.show();
    int saved = 0;
    auto save = [&](const char* name) {
        QApplication::processEvents();
        const QString path =
            QString("%1/installer-%2-%3.png").arg(argv[1]).arg(saved++, 2, 10, QChar('0')).arg(name);
        dialog.grab().save(path);
    };
    save("welcome");
    dialog.Next();
    save("title");
    dialog.Next();
    save("license");
    dialog.Next();
    save("select");
    dialog.Next();
    save("destination");
    dialog.Next();
    save("ready");
    dialog.Next();
    save("progress");
    dialog.Next();
    save("finish");

    // The search pages, on a script whose first choice looks for a host program on the disk.
    InstallerFixture search;
    search.Profiles();
    search.Script(
        "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\n"
        "[Title]\r\nHide=1\r\n[License]\r\nHide=1\r\n"
        "[Select]\r\nNumberOfItem=2\r\nItem1=Paint Studio\r\nSearchFileName1=paint.bin\r\n"
        "SearchFileSub1=plug-ins\r\nItem2=shaderhost\r\n");
    WriteFile(
        search.Source("Installer.txt"),
        "[[[Searching]]]\n<<<ホストプログラムを探しています>>>\n%HOST% を探しています。\n"
        "[[[SearchOK]]]\n<<<ホストプログラムが見つかりました>>>\n%HOST% が見つかりました：\n%PATHHOST%\n");
    search.StartSession(true);
    InstallerFixture::Put(search.session.programsFolder + "/Paint Studio/bin/paint.bin", "x");
    setup::InstallerDialog searchDialog(search.session);
    searchDialog.show();
    bool grabbed = false;
    const auto shown = search.session.view.searchText;
    search.session.view.searchText = [&](const std::string& text) {
        shown(text);
        if (!grabbed) {
            grabbed = true;
            QApplication::processEvents();
            searchDialog.grab().save(
                QString("%1/installer-%2-searching.png").arg(argv[1]).arg(saved++, 2, 10, QChar('0')));
        }
    };
    searchDialog.Next();
    searchDialog.Next();
    QApplication::processEvents();
    searchDialog.grab().save(
        QString("%1/installer-%2-search-result.png").arg(argv[1]).arg(saved++, 2, 10, QChar('0')));
    // The Check page: the installed program is running (it holds its file) and the package brings a newer
    // one.
    PackageWizard update;
    std::string why;
    setup::RunUnattended(update.session, why);
    const std::string installed = update.session.installFolder + "/shaderhost";
    const utimbuf later{std::time(nullptr) + 3600, std::time(nullptr) + 3600};
    utime((update.package + "/shaderhost").c_str(), &later);
    const int held = open(installed.c_str(), O_RDONLY | O_CLOEXEC);
    flock(held, LOCK_SH);
    update.Restart();
    setup::InstallerDialog& check = *update.dialog;
    check.show();
    for (int step = 0; step < 8 && check.Page() != setup::kPageCheck; ++step)
        check.Next();
    QApplication::processEvents();
    check.grab().save(QString("%1/installer-%2-check.png").arg(argv[1]).arg(saved++, 2, 10, QChar('0')));
    close(held);

    std::printf("%d pages of the setup wizard in %s\n", saved, argv[1]);
    return 0;
}
