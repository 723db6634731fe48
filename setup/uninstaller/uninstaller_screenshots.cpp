// uninstaller_screenshots FOLDER: walks the removal wizard through every page on two titles installed
// into a sandbox (a test run, so nothing is removed) and saves a picture of each page into FOLDER.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <cstdio>
#include <filesystem>

#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"
#include "setup/uninstaller/removal_fixture.h"
#include "setup/uninstaller/uninstaller_dialog.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: uninstaller_screenshots FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    QDir().mkpath(argv[1]);
    TwoTitles f;
    // The product's page texts and picture.
    namespace fs = std::filesystem;
    fs::copy_file(SHEENOVA_BIN_DIR "/../package/UnInstaller.txt", f.install + "/UnInstaller.txt",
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
        return 1;
    }
    setup::UnInstallerDialog dialog(session);
    dialog.show();
    int saved = 0;
    auto save = [&](const char* name) {
        QApplication::processEvents();
        const QString path =
            QString("%1/uninstaller-%2-%3.png").arg(argv[1]).arg(saved++, 2, 10, QChar('0')).arg(name);
        dialog.grab().save(path);
    };
    save("welcome");
    dialog.Next();
    dialog.titleList->selectRow(0);
    dialog.titleList->selectRow(1);
    save("select");
    dialog.Next();
    save("ready");
    {
        const int fd = open((f.install + "/prog").c_str(), O_RDONLY);
        flock(fd, LOCK_SH);
        dialog.Next();
        save("check");
        close(fd);
    }
    dialog.Next();
    save("progress");
    dialog.Next();
    save("finish");
    std::printf("%d pages of the removal wizard in %s\n", saved, argv[1]);
    return 0;
}
