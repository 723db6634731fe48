/*
 * Exercises the removal session and its scope in a sandbox holding an installation of two titles,
 * comparing the files and registry hives before and after each run. The tests cover these cases:
 * one title going before the other; a test-mode run whose listing matches what a real run deletes;
 * a command link that goes only while it is the installation's own; edited logs that try to reach
 * outside; a portal profile naming no plain data folder; the scope resolving linked folders;
 * finding every user's data folder; per-user logs limited to their own folder; and self-deletion.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/registry.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"
#include "setup/installer/install_probe.h"
#include "setup/uninstaller/removal_fixture.h"
#include "setup/uninstaller/self_deletion.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

// lstat does not follow links, so a dangling link still counts as existing, which the link tests
// depend on.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Every file, folder and link below `folder`, links not followed.
std::set<std::string> EntriesBelow(const std::string& folder) {
    // The directory iterator does not follow directory links by default, so a linked folder counts
    // as one entry. The set keeps the entries sorted for comparison.
    std::set<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        entries.insert(e.path().string());
    return entries;
}

// Joining both hive files into one string means any registry write changes it.
std::string HiveTexts() {
    return ReadFile(platform::HivePath(RegistryHive::LocalMachine)) +
           ReadFile(platform::HivePath(RegistryHive::CurrentUser));
}

// Only text that ends in CRLF becomes a line: "a\r\nb" gives just "a".
std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = log.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(log.substr(from, end - from));
    return lines;
}

// The paths a test-mode log lists as going: the items below each step, made full paths.
std::set<std::string> ListedPaths(const std::string& log, const std::string& install) {
    // Lines that start with '>' are step headings, and the log headings name a log relative to the
    // install folder. The items below a heading are read by its kind. File items are relative to
    // the install folder. Folder, shortcut and command items are full paths. Local Settings items
    // carry a "file: " prefix (6 characters) or a "folder: " prefix (8 characters).
    std::set<std::string> paths;
    std::string step;
    for (const std::string& line : Lines(log)) {
        if (line.empty()) continue;
        if (line[0] == '>') {
            step = line;
            // `rfind(prefix, 0) == 0` tests for a prefix. The inner `log` hides the parameter only
            // inside this loop.
            for (const char* log : {">Title Log: ", ">Portal Log: "})
                if (line.rfind(log, 0) == 0) paths.insert(install + "/" + line.substr(std::strlen(log)));
            continue;
        }
        if (step.rfind(">Files: ", 0) == 0 || step == ">Myself") {
            // "Require delete" lines are remarks, not paths.
            if (line.rfind("Require delete ", 0) != 0) paths.insert(install + "/" + line);
        } else if (step == ">Folder" || step == ">Shortcut" || step == ">Command") {
            paths.insert(line);
        } else if (step == ">Local Settings:") {
            if (line.rfind("file: ", 0) == 0) paths.insert(line.substr(6));
            // A data folder goes with the marker file inside it.
            if (line.rfind("folder: ", 0) == 0) {
                paths.insert(line.substr(8));
                paths.insert(line.substr(8) + "/DataFolder");
            }
        }
    }
    return paths;
}

// The first session selects only the title at index 1, so anything the other title or the portal
// lists must stay. The second session finds one title, which is chosen without a selection, so
// AllChosen holds and the portal, the user data and the registry entries go as well.
TEST(Removal, OneTitleGoesThenTheRestWithThePortalAndEveryUsersData) {
    TwoTitles f;
    const std::string& in = f.install;
    setup::RemovalSession one;
    ASSERT_TRUE(f.Start(one));
    ASSERT_EQ(one.titles.size(), 2u);
    EXPECT_EQ(one.titles[0].shown, "Second Title");  // Second.tl1 lists before Title.tl1
    EXPECT_EQ(one.titles[1].shown, "Shade Title");
    // Only index 1 is selected, so SelectList numbers it 1.
    one.selected[1] = true;
    EXPECT_EQ(one.SelectList(), "1. Shade Title");
    one.Remove();
    EXPECT_EQ(one.errorCount, 0) << one.progressLog;
    EXPECT_FALSE(one.selfDeletion);
    // The Style folder can go only after its file a.as.
    for (const char* gone : {"prog", "Style/a.as", "Style", "Title.tl1"})
        EXPECT_FALSE(Exists(in + "/" + gone)) << gone;
    for (const char* kept : {"shared.txt", "Portal.pro", "other", "Second.tl1", "Installer.pl1",
                             "UnInstaller", "UnInstaller.txt", "Rastra.dl"})
        EXPECT_TRUE(Exists(in + "/" + kept))
            << kept << " is listed by the title that stays or is the portal's";
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryHive::LocalMachine,
                                            std::string(setup::kUninstallRoot) + "\\ShadeTest"));
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade\\A"));
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade\\B"));
    EXPECT_FALSE(Exists(f.a.session.shell.commonPrograms + "/Shade Program.desktop"));
    EXPECT_FALSE(Exists(f.CommandLink()));
    EXPECT_TRUE(Exists(f.userData + "/User.ini")) << "per-user data stays with the portal";

    setup::RemovalSession rest;
    ASSERT_TRUE(f.Start(rest));
    // Title.tl1 was removed, so only Second.tl1 is found.
    ASSERT_EQ(rest.titles.size(), 1u);
    rest.Remove();
    EXPECT_EQ(rest.errorCount, 0) << rest.progressLog;
    EXPECT_TRUE(rest.selfDeletion);
    // Every entry in the install folder goes except the program, which is left for self-deletion.
    EXPECT_EQ(EntriesBelow(in), std::set<std::string>{in + "/UnInstaller"}) << "the program itself goes last";
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryHive::LocalMachine,
                                             std::string(setup::kUninstallRoot) + "\\ShadeTest"));
    // The three keys of SOFTWARE\TestWorks\Shade\B, from the innermost outwards.
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "SOFTWARE\\TestWorks"));
    // The outward removal of empty keys stops short of SOFTWARE.
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "SOFTWARE"));
    // Both the current user's data folder and the other user's go.
    for (const std::string& data : {f.userData, f.otherUser}) {
        EXPECT_FALSE(Exists(data)) << data;
        EXPECT_FALSE(Exists(data + "/../..")) << "the empty product and company folders go with it";
    }
    // Data of another product of the same company stays in place.
    EXPECT_TRUE(Exists(f.foreign)) << "another product's data of the company stays";
    // A file beside the install folder, left there beforehand, keeps its content.
    EXPECT_EQ(ReadFile(f.a.root.Path() + "/opt/keep.txt"), "there before");
}

// A per-user log adds a file and a folder to the data folder. The test-mode run must change no
// file and no hive. The real run must then remove exactly the existing paths that the test-mode
// run listed.
TEST(Removal, TestModeDeletesNothingAndListsWhatTheRealRunRemoves) {
    TwoTitles f;
    // A per-user log of the family's program with a file and a folder it made.
    InstallerFixture::Put(f.userData + "/LocalUserFolder.log",
                          "[System]\r\nVersion=1\r\nPath=" + f.userData +
                              "\r\n[File]\r\nNumberOfItem=1\r\nItem1=cache.bin\r\n"
                              "[Folder]\r\nNumberOfItem=1\r\nItem1=Saved\r\n");
    InstallerFixture::Put(f.userData + "/cache.bin", "x");
    InstallerFixture::Put(f.userData + "/Saved/DataFolder", "");
    const std::set<std::string> before = EntriesBelow(f.a.root.Path());
    const std::string hives = HiveTexts();

    setup::RemovalSession dry;
    // The second argument starts the session in test mode.
    ASSERT_TRUE(f.Start(dry, true));
    dry.selected.assign(dry.titles.size(), true);
    dry.Remove();
    EXPECT_EQ(dry.errorCount, 0) << dry.progressLog;
    EXPECT_EQ(EntriesBelow(f.a.root.Path()), before);
    EXPECT_EQ(HiveTexts(), hives);
    // Test mode still writes the registry subkeys it would delete into the progress log.
    EXPECT_NE(dry.progressLog.find("\r\nsub key:Shade\r\n"), std::string::npos) << dry.progressLog;
    EXPECT_NE(dry.progressLog.find("\r\nsub key: ShadeTest\r\n"), std::string::npos);

    setup::RemovalSession real;
    ASSERT_TRUE(f.Start(real));
    real.selected.assign(real.titles.size(), true);
    real.Remove();
    std::set<std::string> removed;
    const std::set<std::string> after = EntriesBelow(f.a.root.Path());
    for (const std::string& path : before)
        if (!after.count(path)) removed.insert(path);
    std::set<std::string> listed;
    for (const std::string& path : ListedPaths(dry.progressLog, f.install))
        if (before.count(fs::path(path).lexically_normal().string())) listed.insert(path);
    EXPECT_EQ(listed, removed);
    // This guards against the two sets being equal only because both are nearly empty.
    EXPECT_GT(removed.size(), 15u);
}

// Three cases: a link left as installed goes, while a link replaced by a file or pointed elsewhere
// stays. Test mode reports the kept link, and the real run reports no error in any case.
TEST(Removal, ACommandLinkGoesOnlyWhileItIsTheInstallationsOwn) {
    const struct {
        const char* what;
        std::function<void(const std::string& link)> change;  // what happened to the link since
        bool stays;
    } cases[] = {
        {"untouched", [](const std::string&) {}, false},
        {"replaced by a file",
         [](const std::string& link) {
             fs::remove(link);
             WriteFile(link, "mine");
         },
         true},
        {"pointed elsewhere",
         [](const std::string& link) {
             fs::remove(link);
             fs::create_symlink("/usr/bin/env", link);
         },
         true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh fixture, so it starts from the installation's own link.
        TwoTitles f(false);
        const std::string link = f.CommandLink();
        ASSERT_EQ(setup::LinkTarget(link), f.install + "/prog") << c.what;
        c.change(link);
        // The target and the content are recorded together, so that a change to either shows.
        const std::string before = setup::LinkTarget(link) + ReadFile(link);
        setup::RemovalSession dry, real;
        ASSERT_TRUE(f.Start(dry, true));
        dry.Remove();
        EXPECT_EQ(dry.progressLog.find(link + " (kept: not the installation's link)") != std::string::npos,
                  c.stays)
            << c.what << "\n"
            << dry.progressLog;
        ASSERT_TRUE(f.Start(real));
        real.Remove();
        EXPECT_EQ(real.errorCount, 0) << real.progressLog;
        EXPECT_EQ(Exists(link), c.stays) << c.what;
        if (c.stays) {
            EXPECT_EQ(setup::LinkTarget(link) + ReadFile(link), before) << c.what;
        }
    }
}

// Every kind of log entry is edited to point outside the installation: file, folder and shortcut
// items, a registry path, RegistName, a Local Settings item and both per-user logs. Everything
// outside must survive, while links inside the install folder go as links and genuine files still
// go.
TEST(Removal, EditedLogsNeverReachOutsideTheInstallation) {
    TwoTitles f(false);
    TempFolder outside;  // outside the sandbox
    const std::string victim = outside / "victim.txt";
    WriteFile(victim, "not the product's");
    fs::create_directory(outside / "empty");
    const std::string inside = f.a.root.Path() + "/elsewhere";  // in the sandbox, outside the installation
    InstallerFixture::Put(inside + "/near.txt", "near");
    // The install folder gets a link to a folder outside the sandbox and a link to the victim
    // file.
    fs::create_directory_symlink(outside.Path(), f.install + "/linked");
    fs::create_symlink(victim, f.install + "/alias");
    const std::string log = f.install + "/Title.tl1";
    // The lambda writes a list into a section of the title log: NumberOfItem and a quoted ItemN
    // for each item.
    auto list = [&](const char* name, const std::vector<std::string>& items) {
        platform::WriteProfileString(name, "NumberOfItem", std::to_string(items.size()).c_str(), log);
        for (std::size_t i = 0; i < items.size(); ++i)
            platform::WriteProfileString(name, ("Item" + std::to_string(i + 1)).c_str(),
                                         platform::Quoted(items[i]).c_str(), log);
    };
    // The items are a relative escape, an absolute outside path, a path through the linked folder,
    // the link itself, and one real installed file.
    list("File", {"../../elsewhere/near.txt", victim, "linked/victim.txt", "alias", "prog"});
    list("Folder", {outside / "empty", f.install + "/linked"});
    list("Shortcut", {inside + "/near.txt"});
    // A registry path containing ".." must be refused, whatever key it names.
    platform::WriteProfileString("Registry HKLM", "Path", "SOFTWARE\\..\\SYSTEM", log);
    list("Registry HKLM", {"Any"});
    const std::string portalLog = f.install + "/Installer.pl1";
    platform::WriteProfileString("Portal", "RegistName", "\"..\\Other\"", portalLog);
    platform::WriteProfileString("LocalSettings", "Item1", "\"../../../../elsewhere/near.txt\"", portalLog);
    // Each "File Copy:" line names a copy to delete, and both of them lie outside the data folder.
    InstallerFixture::Put(f.userData + "/Mopwell.log",
                          "File Copy: " + victim + "\r\nFile Copy: " + inside + "/near.txt\r\n");
    // Path names a folder other than the data folder, so the log's lists are left alone and a
    // "Different path" error is logged.
    InstallerFixture::Put(
        f.userData + "/LocalUserFolder.log",
        "[System]\r\nVersion=1\r\nPath=" + inside + "\r\n[File]\r\nNumberOfItem=1\r\nItem1=User.ini\r\n");

    // A value the installation did not write keeps its key.
    platform::RegistryKey theirs;
    // The Shade key holds a value the log does not list, so it must stay even though its subkey A
    // goes.
    theirs.Create(RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade");
    theirs.WriteString("Theirs", "kept");

    setup::RemovalSession session;
    ASSERT_TRUE(f.Start(session));
    session.Remove();
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade\\A"));
    EXPECT_TRUE(theirs.HasValue("Theirs"));
    EXPECT_EQ(ReadFile(victim), "not the product's");
    EXPECT_TRUE(Exists(outside / "empty"));
    EXPECT_EQ(ReadFile(inside + "/near.txt"), "near");
    EXPECT_FALSE(Exists(f.install + "/alias")) << "a link goes as a link";
    EXPECT_FALSE(Exists(f.install + "/linked")) << "a linked folder goes as a link";
    EXPECT_FALSE(Exists(f.install + "/prog"));
    const std::string& shown = session.progressLog;
    EXPECT_NE(shown.find("> Refused (outside the installation): ../../elsewhere/near.txt\r\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Refused (outside the installation): linked/victim.txt\r\n"), std::string::npos);
    EXPECT_NE(shown.find("Registry Path Refused: SOFTWARE\\..\\SYSTEM\r\n"), std::string::npos);
    EXPECT_NE(shown.find("Registry Path Refused: ..\\Other\r\n"), std::string::npos);
    // The line begins with the program's error mark.
    EXPECT_NE(shown.find("*** エラー *** > Different path: " + inside + " != " + f.userData + "\r\n"),
              std::string::npos);
    // The lists of a per-user log naming another folder stay untouched; the folder stays while not empty.
    EXPECT_TRUE(Exists(f.userData + "/User.ini"));
    EXPECT_FALSE(Exists(f.userData + "/LocalUserFolder.log"));
    // Each refusal is logged as a failed line, and each one adds to errorCount.
    EXPECT_GE(session.errorCount, 9);
}

// LocalFolderVersion "../.." is not a plain folder name, so the session gets no data folder and
// has no Local Settings step.
TEST(Removal, APortalProfileNamingNoPlainFolderTakesNoUserData) {
    TwoTitles f(false);
    setup::CryptProfile portal;
    portal.Open(f.install + "/Portal.pro", setup::kProfileKey);
    portal.SetText("LocalFolderVersion", "../..");
    portal.Close();
    setup::RemovalSession session;
    ASSERT_TRUE(f.Start(session));
    EXPECT_EQ(session.localDataFolder, "");
    session.Remove();
    EXPECT_EQ(session.progressLog.find("Local Settings"), std::string::npos);
    EXPECT_TRUE(Exists(f.userData + "/User.ini"));
}

// The allowed folder is reached through t/link, and Allow stores its resolved form t/real/inst.
// Only the parent of an entry is resolved. So "real/inst/out", a link, is allowed as itself, while
// "real/inst/out/file" resolves to t/outside and is refused. "sub/../../x" fails the check for
// "..", and "link/inst" is the allowed folder itself, not its content.
TEST(Removal, ScopeJudgesWhereAnEntryReallyLies) {
    TempFolder t;
    fs::create_directories(t / "real/inst/sub");
    fs::create_directories(t / "outside");
    fs::create_directory_symlink(t / "real", t / "link");
    fs::create_directory_symlink(t / "outside", t / "real/inst/out");
    setup::RemovalScope scope;
    scope.Allow(t / "link/inst");  // the installation reached through a linked folder
    const std::pair<std::string, bool> cases[] = {
        {t / "link/inst/file", true},      {t / "real/inst/sub/file", true},
        {t / "real/inst/out", true},  // the link itself
        {t / "real/inst/out/file", false}, {t / "real/inst/sub/../../x", false},
        {t / "link/inst", false},  // the folder itself is not its content
        {t / "outside/file", false},       {"inst/file", false},
    };
    for (const auto& [path, allowed] : cases)
        EXPECT_EQ(scope.Allows(path), allowed) << path;
}

// When localAppData lies inside currentHome, the same relative place is tried in every home. The
// current user's folder comes first and takes the uid of the home it lies in (0 or 1000 here).
// currentUser 7 is used only when no home applies. "/home/alicedata" shares a prefix with
// "/home/alice" but does not lie inside it.
TEST(Removal, UserDataOfEveryUserFoundFromTheirHomes) {
    using Folders = std::vector<setup::UserDataFolder>;
    const std::vector<setup::UserHome> homes{{"/root", 0}, {"/home/alice", 1000}, {"/home/bob", 1001}};
    struct Case {
        std::string localAppData, currentHome;
        Folders expected;
    } cases[] = {
        // The administrator's data lies at the first path level: the others' still come from their homes,
        // never from a folder named like a user anywhere else (such as /tmp/.local/share).
        {"/root/.local/share", "/root",
         Folders{{"/root/.local/share/Co/Pr/1", 0},
                 {"/home/alice/.local/share/Co/Pr/1", 1000},
                 {"/home/bob/.local/share/Co/Pr/1", 1001}}},
        {"/home/alice/data", "/home/alice/",
         Folders{{"/home/alice/data/Co/Pr/1", 1000},
                 {"/root/data/Co/Pr/1", 0},
                 {"/home/bob/data/Co/Pr/1", 1001}}},
        {"/srv/data", "/home/alice", Folders{{"/srv/data/Co/Pr/1", 7}}},  // not inside the home: only its own
        {"/home/alicedata", "/home/alice", Folders{{"/home/alicedata/Co/Pr/1", 7}}},
        {"/home/alice/.local/share", "", Folders{{"/home/alice/.local/share/Co/Pr/1", 7}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::UserDataCandidates(c.localAppData, c.currentHome, 7, homes, "Co/Pr/1"), c.expected)
            << c.localAppData;

    // The password database gives only homes owned by their users: never "/" nor a missing folder.
    for (const setup::UserHome& home : setup::UserHomes("")) {
        struct stat st;
        ASSERT_EQ(stat(home.home.c_str(), &st), 0) << home.home;
        EXPECT_EQ(st.st_uid, home.uid) << home.home;
        EXPECT_NE(home.home, "/");
    }
    // In the sandbox, ".cache" starts with a dot and "file" is not a folder, so only bob remains,
    // owned by the user running the test.
    TempFolder t;
    fs::create_directories(t / "home/bob");
    fs::create_directories(t / "home/.cache");
    WriteFile(t / "home/file", "");
    const std::vector<setup::UserHome> sandboxed = setup::UserHomes(t.Path());
    ASSERT_EQ(sandboxed.size(), 1u);
    EXPECT_EQ(sandboxed[0].home, t / "home/bob");
    EXPECT_EQ(sandboxed[0].uid, getuid());
}

TEST(Removal, AUsersLogsDeleteOnlyInsideTheirOwnDataFolder) {
    TwoTitles f(false);
    // Files of the installation's other folders that no log of the installation lists.
    const std::string desktop = f.a.session.shell.desktop + "/mine.txt";
    const std::string installed = f.install + "/notes.txt";
    for (const std::string& path : {desktop, installed})
        InstallerFixture::Put(path, "kept");
    InstallerFixture::Put(f.otherUser + "/copied.txt", "copied");
    InstallerFixture::Put(f.otherUser + "/Mopwell.log",
                          "File Copy: " + desktop + "\r\nFile Copy: " + installed +
                              "\r\nFile Copy: " + f.otherUser + "/copied.txt\r\n");
    // A link inside the data folder must not lead a per-user log out of it either.
    fs::create_directory_symlink(f.install, f.otherUser + "/inst");
    InstallerFixture::Put(f.otherUser + "/LocalUserFolder.log",
                          "[System]\r\nVersion=1\r\nPath=" + f.otherUser +
                              "\r\n[File]\r\nNumberOfItem=1\r\nItem1=inst/notes.txt\r\n");

    setup::RemovalSession session;
    ASSERT_TRUE(f.Start(session));
    session.Remove();
    EXPECT_EQ(ReadFile(desktop), "kept");
    EXPECT_EQ(ReadFile(installed), "kept");
    EXPECT_FALSE(Exists(f.otherUser + "/copied.txt")) << "what the log lists inside the folder goes";
    EXPECT_NE(session.progressLog.find("Refused (outside the installation): " + installed), std::string::npos)
        << session.progressLog;

    // A log that neither the folder's user nor the administrator owns is not read.
    if (getuid() != 0) GTEST_SKIP() << "handing a file to another user needs the administrator";
    TwoTitles g(false);
    const std::string copied = g.otherUser + "/copied.txt";
    InstallerFixture::Put(copied, "copied");
    InstallerFixture::Put(g.otherUser + "/Mopwell.log", "File Copy: " + copied + "\r\n");
    ASSERT_EQ(chown((g.a.root.Path() + "/home/bob").c_str(), 4242, 4242), 0);  // the home's user
    ASSERT_EQ(chown((g.otherUser + "/Mopwell.log").c_str(), 4343, 4343), 0);
    setup::RemovalSession other;
    ASSERT_TRUE(g.Start(other));
    other.Remove();
    EXPECT_EQ(ReadFile(copied), "copied");
    EXPECT_NE(other.progressLog.find("Refused (not the user's own): " + g.otherUser + "/Mopwell.log"),
              std::string::npos)
        << other.progressLog;
}

// A folder that is not the program's own, or that lies outside the sandbox, is refused. The
// accepted run deletes in the background, so the test polls up to 100 × 20 ms = 2 s for the folder
// to go.
TEST(Removal, SelfDeletionRemovesTheProgramAndItsEmptyFolderOnly) {
    platform::TestRoot root;
    const std::string folder = root.Path() + "/opt/Shade";
    InstallerFixture::Put(folder + "/UnInstaller", "program");
    InstallerFixture::Put(folder + "/UnInstallerLocal.so", "library");
    InstallerFixture::Put(root.Path() + "/opt/keep.txt", "stays");
    EXPECT_FALSE(setup::StartSelfDeletion(folder + "/UnInstaller", root.Path() + "/opt"));
    EXPECT_FALSE(setup::StartSelfDeletion("/usr/bin/UnInstaller", "/usr/bin")) << "outside the sandbox";
    ASSERT_TRUE(setup::StartSelfDeletion(folder + "/UnInstaller", folder));
    for (int i = 0; i < 100 && Exists(folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(ReadFile(root.Path() + "/opt/keep.txt"), "stays");
}

}  // namespace
