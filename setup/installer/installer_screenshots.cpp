// installer_screenshots FOLDER: walks the wizard through every page on the installation package (a test
// run in a sandbox, so nothing is installed) and saves a picture of each page into FOLDER.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "platform/ui_services.h"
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
    std::printf("%d pages of the setup wizard in %s\n", saved, argv[1]);
    return 0;
}
