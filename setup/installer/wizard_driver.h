// For the wizard's tests and screenshots: a copy of the installation package in a sandbox root, and a
// wizard on it whose documents are recorded instead of opened.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/test_root.h"
#include "setup/installer/installer_dialog.h"
#include "testdata/scoped_locale.h"

class PackageWizard {
  public:
    // The wizard shows the texts `locale` asks for: Japanese, the programs' own, unless told otherwise.
    explicit PackageWizard(bool testMode = false, const char* locale = "ja_JP.UTF-8")
        : locale_(std::make_unique<ScopedLocale>(locale)) {
        package = root.Path() + "/package";
        std::filesystem::copy(SHEENOVA_BIN_DIR "/../package", package,
                              std::filesystem::copy_options::recursive);
        folders.module = folders.source = folders.script = package;
        folders.testMode = testMode;
        Restart();
    }
    // A new session and wizard on the same sandbox (after an installation, say).
    void Restart() {
        dialog.reset();
        session = setup::InstallerSession();
        session.Start(folders);
        dialog = std::make_unique<setup::InstallerDialog>(session);
        dialog->openDocument = [this](const std::string& what) { opened.push_back(what); };
    }
    platform::TestRoot root;
    std::string package;
    setup::SetupFolders folders;
    setup::InstallerSession session;
    std::unique_ptr<setup::InstallerDialog> dialog;
    std::vector<std::string> opened;

  private:
    std::unique_ptr<ScopedLocale> locale_;
};
