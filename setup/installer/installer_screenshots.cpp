// installer_screenshots FOLDER: walks the wizard through every page on the installation package (a test
// run in a sandbox, so nothing is installed) and saves a picture of each page into FOLDER, once in
// Japanese and once in English (installer-ja-..., installer-en-...), with the licence shown in the
// wizard and the cancel question.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/qt_ui.h"
#include "platform/ui_services.h"
#include "setup/installer/installer_fixture.h"
#include "setup/installer/unattended_run.h"
#include "setup/installer/wizard_driver.h"

namespace {

// The pages of one language; returns the number of pictures saved.
int Shoot(const QString& folder, const char* locale, const QString& language) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    int saved = 0;
    auto save = [&](QWidget& window, const char* name) {
        QApplication::processEvents();
        window.grab().save(QString("%1/installer-%2-%3-%4.png")
                               .arg(folder, language)
                               .arg(saved++, 2, 10, QChar('0'))
                               .arg(name));
    };
    PackageWizard wizard(true, locale);
    setup::InstallerDialog& dialog = *wizard.dialog;
    dialog.show();
    save(dialog, "welcome");
    dialog.Next();
    save(dialog, "title");
    dialog.Next();
    save(dialog, "license");
    dialog.details->click();
    save(dialog, "license-details");
    ui.QueueAnswer(platform::Answer::No);
    dialog.Cancel();
    {
        const auto box = platform::MakeMessageBox(ui.shown.back(), &dialog);
        box->show();
        save(*box, "cancel-question");
    }
    dialog.Next();
    save(dialog, "select");
    dialog.Next();
    save(dialog, "destination");
    dialog.Next();
    save(dialog, "ready");
    dialog.Next();
    save(dialog, "progress");
    dialog.Next();
    save(dialog, "finish");

    // The search pages, on a script whose first choice looks for a host program on the disk.
    const ScopedLocale searchLocale(locale);
    InstallerFixture search;
    search.Profiles();
    search.Script(
        "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\n"
        "[Font]\r\nTitleFont=IPAPGothic\r\nTitleFont[en]=DejaVu Sans\r\nNormalFont=IPAPGothic\r\n"
        "NormalFont[en]=DejaVu Sans\r\n"
        "[Title]\r\nHide=1\r\n[License]\r\nHide=1\r\n"
        "[Select]\r\nNumberOfItem=2\r\nItem1=Paint Studio\r\nSearchFileName1=paint.bin\r\n"
        "SearchFileSub1=plug-ins\r\nItem2=shaderhost\r\n");
    WriteFile(
        search.Source("Installer.txt"),
        "[[[Searching]]]\n<<<ホストプログラムを探しています>>>\n%HOST% を探しています。\n"
        "[[[SearchOK]]]\n<<<ホストプログラムが見つかりました>>>\n%HOST% が見つかりました：\n%PATHHOST%\n");
    WriteFile(search.Source("Installer.en.txt"),
              "[[[Searching]]]\n<<<Looking for the host program>>>\nLooking for %HOST%.\n"
              "[[[SearchOK]]]\n<<<The host program was found>>>\n%HOST% was found:\n%PATHHOST%\n");
    std::filesystem::copy_file(SHEENOVA_BIN_DIR "/InstallerLocal.so", search.Source("InstallerLocal.so"));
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
            save(searchDialog, "searching");
        }
    };
    searchDialog.Next();
    searchDialog.Next();
    save(searchDialog, "search-result");

    // The Check page: the installed program is running (it holds its file) and the package brings a newer
    // one.
    PackageWizard update(false, locale);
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
    save(check, "check");
    close(held);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_screenshots FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    QDir().mkpath(argv[1]);
    const int saved = Shoot(argv[1], "ja_JP.UTF-8", "ja") + Shoot(argv[1], "en_US.UTF-8", "en");
    std::printf("%d pictures of the setup wizard in %s\n", saved, argv[1]);
    return 0;
}
