// For the wizard's tests and screenshots: a copy of the installation package in a sandbox root, and a
// wizard on it whose documents are recorded instead of opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_root.h"
#include "setup/installer/installer_dialog.h"

class PackageWizard {
  public:
    explicit PackageWizard(bool testMode = false) {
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
};
