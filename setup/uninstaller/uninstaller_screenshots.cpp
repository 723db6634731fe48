// uninstaller_screenshots FOLDER: walks the removal wizard through every page on two titles installed
// into a sandbox (a test run, so nothing is removed) and saves a picture of each page into FOLDER, once
// in Japanese and once in English (uninstaller-ja-..., uninstaller-en-...), with the cancel question.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTableWidget>
#include <cstdio>
#include <filesystem>

#include "platform/qt_ui.h"
#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"
#include "setup/uninstaller/removal_fixture.h"
#include "setup/uninstaller/uninstaller_dialog.h"
#include "testdata/scoped_locale.h"

namespace {

// The pages of one language; returns the number of pictures saved, or -1.
int Shoot(const QString& folder, const char* locale, const QString& language) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    const ScopedLocale languageOfTexts(locale);
    TwoTitles f;
    // The product's page texts, picture and English texts.
    namespace fs = std::filesystem;
    for (const char* name : {"UnInstaller.txt", "UnInstaller.en.txt", "UnInstallerLocal.so"})
        fs::copy_file(std::string(SHEENOVA_BIN_DIR "/../package/") + name, f.install + "/" + name,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(SHEENOVA_BIN_DIR "/../package/Logo.png", f.install + "/title.png");
    {
        setup::CryptProfile portal;
        portal.Open(f.install + "/Portal.pro", setup::kProfileKey);
        portal.SetText("DisplayImage", "title.png");
    }
    setup::RemovalSession session;
    if (!f.Start(session, true)) {
        std::fprintf(stderr, "uninstaller_screenshots: the sandbox installation is incomplete\n");
        return -1;
    }
    setup::UnInstallerDialog dialog(session);
    dialog.show();
    int saved = 0;
    auto save = [&](QWidget& window, const char* name) {
        QApplication::processEvents();
        window.grab().save(QString("%1/uninstaller-%2-%3-%4.png")
                               .arg(folder, language)
                               .arg(saved++, 2, 10, QChar('0'))
                               .arg(name));
    };
    save(dialog, "welcome");
    ui.QueueAnswer(platform::Answer::No);
    dialog.Cancel();
    {
        const auto box = platform::MakeMessageBox(ui.shown.back(), &dialog);
        box->show();
        save(*box, "cancel-question");
    }
    dialog.Next();
    dialog.titleList->selectRow(0);
    dialog.titleList->selectRow(1);
    save(dialog, "select");
    dialog.Next();
    save(dialog, "ready");
    {
        const int fd = open((f.install + "/prog").c_str(), O_RDONLY);
        flock(fd, LOCK_SH);
        dialog.Next();
        save(dialog, "check");
        close(fd);
    }
    dialog.Next();
    save(dialog, "progress");
    dialog.Next();
    save(dialog, "finish");
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: uninstaller_screenshots FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    QDir().mkpath(argv[1]);
    const int ja = Shoot(argv[1], "ja_JP.UTF-8", "ja"), en = Shoot(argv[1], "en_US.UTF-8", "en");
    if (ja < 0 || en < 0) return 1;
    std::printf("%d pictures of the removal wizard in %s\n", ja + en, argv[1]);
    return 0;
}
