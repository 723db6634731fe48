// For the setup program's tests: a sandbox root with a source folder holding a script, the two
// profiles and the files to install, and a session started on it.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/test_root.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"
#include "setup/installer/installer_session.h"
#include "testdata/temp_folder.h"

// The constructor makes root's "source" folder. Script, Profiles and Put fill it, and StartSession
// then reads it, since Start reads the script and profiles.
class InstallerFixture {
  public:
    InstallerFixture() {
        // The folder exists from construction on, so Script and Profiles can write into it at
        // once.
        source = root.Path() + "/source";
        platform::MakeFolders(source);
    }

    void Script(const std::string& text) const { WriteFile(Source(setup::kScriptFile), text); }
    std::string Source(const std::string& name) const { return platform::JoinPath(source, name); }

    // The portal and title profiles with their versions.
    void Profiles(const std::string& portalVersion = "1", const std::string& titleVersion = "1",
                  const std::string& folder = "") const {
        // An empty folder means the source folder; another folder lets a test write a second set
        // of profiles elsewhere.
        const std::string where = folder.empty() ? source : folder;
        // The version arguments go into MajorVer with MinorVer "0"; Profiles("2") writes a portal
        // at major version 2 and leaves the title at 1.
        WriteProfile(platform::JoinPath(where, "Portal.pro"), {{"RegistName", "ShadeTest"},
                                                               {"DisplayName", "Shade Test"},
                                                               {"DisplayIcon", "icon.png"},
                                                               {"Publisher", "Test Works"},
                                                               {"MajorVer", portalVersion},
                                                               {"MinorVer", "0"},
                                                               {"WindowName", "Shade Test Window"},
                                                               {"LocalFolderCompany", "TestWorks"},
                                                               {"LocalFolderProduct", "Shade"},
                                                               {"LocalFolderVersion", "1"}});
        WriteProfile(platform::JoinPath(where, "Title.pro"), {{"Title", "Shade Title"},
                                                              {"DisplayImage", "title.png"},
                                                              {"MajorVer", titleVersion},
                                                              {"MinorVer", "0"}});
    }

    static void WriteProfile(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& keys) {
        // Opened with setup::kProfileKey; the tags are set in the vector's order before Save.
        setup::CryptProfile p;
        p.Open(path, setup::kProfileKey);
        for (const auto& [tag, value] : keys)
            p.SetText(tag, value);
        p.Save();
    }

    // A file, with its folders; with `when`, that modification time.
    static void Put(const std::string& path, const std::string& text, time_t when = 0) {
        // The file's folders are made first, so a nested path such as ".../Paint
        // Studio/bin/paint.bin" can be written in one call.
        platform::MakeFolders(std::string(platform::FolderPart(path)));
        WriteFile(path, text);
        // when = 0 keeps the time the write gave; otherwise the access and modification times are
        // both set to when, e.g. now + 3600 makes a file look an hour newer.
        if (when != 0) {
            const utimbuf times{when, when};
            utime(path.c_str(), &times);
        }
    }

    setup::SetupFolders Folders(bool testMode = false) const {
        setup::SetupFolders f;
        // module, source and script all point at the sandbox folder, so the session reads
        // everything from it.
        f.module = f.source = f.script = source;
        f.testMode = testMode;
        return f;
    }

    void StartSession(bool testMode = false) {
        // A fresh session replaces the old one, so calling StartSession twice drops the hosts,
        // logs and state of the first start.
        session = setup::InstallerSession();
        session.Start(Folders(testMode));
    }

    // Declared before session, so the session is destroyed before the sandbox root.
    platform::TestRoot root;
    std::string source;
    setup::InstallerSession session;
};
