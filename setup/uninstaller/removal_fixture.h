// For the removal program's tests and screenshots: two titles of one portal installed by the setup
// program's session into a sandbox root, with per-user data of the current user and of another user.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "setup/installer/installer_fixture.h"
#include "setup/installer/unattended_run.h"
#include "setup/uninstaller/removal_session.h"

class TwoTitles {
  public:
    // Title "Title" (A) and title "Second" (B) share the file shared.txt.
    static constexpr const char* kScriptA =
        "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n"
        "[Folder]\r\nMain=Shade\r\nNumberOfItem=1\r\nItem1=Style\r\n"
        "[File]\r\nNumberOfItem=5\r\nItem1=prog\r\nItem2=Style/"
        "a.as\r\nItem3=shared.txt\r\nItem4=Portal.pro\r\n"
        "Item5=Title.pro\r\n"
        "[LocalSettings]\r\nNumberOfItem=1\r\nItem1=User.ini\r\n"
        "[Registry HKCU]\r\nPath=SOFTWARE\\TestWorks\\Shade\\A\r\nNumberOfItem=1\r\nItem1=Count=(1)\r\n"
        "[Shortcut]\r\nNumberOfItem=1\r\nItem1=prog,Shade Program\r\n"
        "[Command]\r\nNumberOfItem=1\r\nItem1=prog\r\n";
    static constexpr const char* kScriptB =
        "[Profile]\r\nPortal=Portal\r\nTitle=Second\r\n"
        "[Folder]\r\nMain=Shade\r\n"
        "[File]\r\nNumberOfItem=4\r\nItem1=other\r\nItem2=shared.txt\r\nItem3=Portal.pro\r\nItem4=Second."
        "pro\r\n"
        "[Registry HKCU]\r\nPath=SOFTWARE\\TestWorks\\Shade\\B\r\nNumberOfItem=1\r\nItem1=Name=second\r\n";

    explicit TwoTitles(bool both = true) {
        a.Profiles();
        a.Script(kScriptA);
        for (const char* name : {"prog", "Style/a.as", "shared.txt", "UnInstaller", "UnInstaller.txt"})
            InstallerFixture::Put(a.Source(name), std::string("content of ") + name);
        // The wizard reads its pictures through the image library beside it.
        std::filesystem::copy_file(SHEENOVA_BIN_DIR "/Rastra.dl", a.Source("Rastra.dl"));
        a.StartSession(false);
        std::string why;
        setup::RunUnattended(a.session, why);
        install = a.session.installFolder;
        if (both) {
            const std::string source = a.root.Path() + "/second";
            platform::MakeFolders(source);
            a.Profiles("1", "1", source);
            InstallerFixture::WriteProfile(source + "/Second.pro",
                                           {{"Title", "Second Title"}, {"MajorVer", "1"}, {"MinorVer", "0"}});
            WriteFile(source + "/Installer.ini", kScriptB);
            for (const char* name : {"other", "shared.txt", "UnInstaller", "UnInstaller.txt"})
                InstallerFixture::Put(source + "/" + name, std::string("content of ") + name);
            std::filesystem::copy_file(SHEENOVA_BIN_DIR "/Rastra.dl", source + "/Rastra.dl");
            setup::InstallerSession second;
            setup::SetupFolders folders;
            folders.module = folders.source = folders.script = source;
            second.Start(folders);
            setup::RunUnattended(second, why);
        }
        // Per-user data: the current user's and another user's folder with a settings file each, and a
        // third user's folder of another product of the company.
        userData = a.session.shell.localAppData + "/TestWorks/Shade/1";
        otherUser = a.root.Path() + "/home/bob/.local/share/TestWorks/Shade/1";
        foreign = a.root.Path() + "/home/carol/.local/share/TestWorks/Other/keep.txt";
        for (const std::string& folder : {userData, otherUser})
            InstallerFixture::Put(folder + "/User.ini", "[User]\r\n");
        InstallerFixture::Put(foreign, "another product");
        InstallerFixture::Put(a.root.Path() + "/opt/keep.txt", "there before");
    }

    // The link title A puts on the PATH.
    std::string CommandLink() const {
        return (a.session.systemInstall ? a.session.shell.commonCommands : a.session.shell.commands) +
               "/prog";
    }

    // A removal session on the installation; with `testMode`, a dry run.
    bool Start(setup::RemovalSession& session, bool testMode = false) const {
        setup::SetupFolders folders;
        folders.module = folders.source = folders.script = install;
        folders.testMode = testMode;
        return session.Start(folders);
    }

    InstallerFixture a;
    std::string install, userData, otherUser, foreign;
};
