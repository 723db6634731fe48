/*
 * Tests the host searches and the file classification of InstallerSession against a temporary
 * folder tree and registry keys written by each test. InstallerFixture supplies the session with
 * its script, profiles, folders and a temporary root; each test writes what it needs, starts the
 * session and calls one method. SearchRange and EntryIsFolder are tested directly, and everything
 * else through the session's public fields after a call. Expected paths are built from the
 * fixture's root, so they hold wherever that root lies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/registry.h"
#include "setup/installer/installer_fixture.h"

namespace {

using setup::InstallState;

// Candidate 0 is the end of the range and later candidates step down, so 7>9>1 yields 9, 8, 7; a
// zero step keeps just the end, and a text without a range yields itself once.
TEST(SearchRange, CandidatesRunDownwardFromTheEnd) {
    struct Case {
        const char* key;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {"Host\\%7>9>1%\\Path", {"Host\\9\\Path", "Host\\8\\Path", "Host\\7\\Path"}},
        {"Host %1.0>2.0>0.5%", {"Host 2.0", "Host 1.5", "Host 1.0"}},
        {"Host %3>5>0%", {"Host 5"}},
        {"Plain\\Key", {"Plain\\Key"}},
        {"Host %9>7>1%", {}},  // a range running backwards has no candidate
    };
    for (const Case& c : cases) {
        const setup::SearchRange r = setup::SearchRange::Parse(c.key);
        std::vector<std::string> got;
        for (int i = 0; i < r.Count(); ++i)
            got.push_back(r.Text(r.Candidate(i)));
        EXPECT_EQ(got, c.candidates) << c.key;
    }
    // Huge ranges are held to the bound and their numbers stay exact.
    const std::pair<const char*, const char*> huge[] = {
        {"H%0>100000000>1%", "H100000000"},
        {"H%-2000000000>2000000000>1%", "H2000000000"},
        {"H%0.0>1e300>1e-300%", nullptr},  // more steps than any number holds
    };
    for (const auto& [key, first] : huge) {
        const setup::SearchRange r = setup::SearchRange::Parse(key);
        EXPECT_EQ(r.Count(), setup::kMaxSearchCandidates) << key;
        if (first) {
            EXPECT_EQ(r.Text(r.Candidate(0)), first) << key;
        }
    }
    // A negative step counts as no step, which gives a single candidate.
    EXPECT_EQ(setup::SearchRange::Parse("H%2000000000>-2000000000>-1%").Count(), 1) << "no step";
    // 1e300 stops at the clamp of 9.2e18, and NaN gives 0.
    EXPECT_EQ(setup::WholeNumber(1e300), 9200000000000000000LL);
    EXPECT_EQ(setup::WholeNumber(std::nan("")), 0);
}

// Each entry is offered with DT_UNKNOWN, which makes EntryIsFolder ask lstat, so the link to a
// folder is not a folder; with DT_DIR set, the listing is believed even for the file.
TEST(FileSearch, EntriesOfUnknownTypeAreAskedAbout) {
    TempFolder t;
    std::filesystem::create_directory(t / "folder");
    WriteFile(t / "file", "");
    std::filesystem::create_directory_symlink(t / "folder", t / "link");
    const std::pair<const char*, bool> cases[] = {{"folder", true}, {"file", false}, {"link", false}};
    for (const auto& [name, folder] : cases) {
        dirent e{};
        e.d_type = DT_UNKNOWN;
        std::snprintf(e.d_name, sizeof e.d_name, "%s", name);
        EXPECT_EQ(setup::EntryIsFolder(t.Path(), e), folder) << name;
        e.d_type = DT_DIR;
        EXPECT_TRUE(setup::EntryIsFolder(t.Path(), e)) << "the listing's word is taken";
    }
}

// "paint 7" matches without case at place 1, so no number is added; "Paint 9" is place 9 - 7 + 1 =
// 3; "Paint 10" lies outside the range and comes back unchanged.
TEST(RenameHost, RangeValuesCarryTheirNumber) {
    InstallerFixture f;
    f.StartSession();
    const std::string list = "Paint %7>9>1%&Paint Pro,Old Name&New Name";
    EXPECT_EQ(f.session.RenameHost("paint 7", list), "Paint Pro");
    EXPECT_EQ(f.session.RenameHost("Paint 9", list), "Paint Pro3");
    EXPECT_EQ(f.session.RenameHost("Old Name", list), "New Name");
    EXPECT_EQ(f.session.RenameHost("Paint 10", list), "Paint 10");
}

// Three versions, each with a LocalMachine key SOFTWARE\Paint\<v> whose Path value names
// .../paint<v>/bin/paint; the script's Main=Shade is added to every chosen host.
class RegistrySearch : public testing::Test {
  protected:
    void SetUp() override {
        f.Profiles();
        f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\n");
        f.StartSession();
        for (int v : {7, 8, 9}) {
            const std::string folder = f.root.Path() + "/paint" + std::to_string(v) + "/bin";
            platform::MakeFolders(folder);
            platform::RegistryKey key;
            key.Create(platform::RegistryHive::LocalMachine, "SOFTWARE\\Paint\\" + std::to_string(v));
            key.WriteString("Path", folder + "/paint");
        }
        // Version 8 has a plug-in folder with content, version 9 an empty one.
        f.Put(f.root.Path() + "/paint8/bin/plug-ins/readme", "x");
        platform::MakeFolders(f.root.Path() + "/paint9/bin/plug-ins");
    }
    InstallerFixture f;
};

// Candidates run 9, 8, 7, so hosts and names come in that order, and the rename list numbers them
// 3, 2 and 1 (which gets no number); version 7 has no plug-ins folder and keeps its value's path.
TEST_F(RegistrySearch, MultiListsEveryHostAndSingleStopsAtTheFirst) {
    const std::string list = "^Paint\\%7>9>1%^\\Path&plug-ins";
    f.session.searchMulti = 1;
    ASSERT_TRUE(f.session.SearchRegistry(list, "Paint %7>9>1%&Paint"));
    EXPECT_EQ(f.session.hostNames, (std::vector<std::string>{"Paint3", "Paint2", "Paint"}));
    // 9's plug-in folder is empty, so the value's own folder stays; 8's has content.
    EXPECT_EQ(f.session.hosts[0], f.root.Path() + "/paint9/bin/paint");
    EXPECT_EQ(f.session.hosts[1], f.root.Path() + "/paint8/bin/plug-ins");
    EXPECT_EQ(f.session.state, InstallState::HostFound);
    EXPECT_EQ(f.session.installFolder, f.root.Path() + "/paint9/bin/paint/Shade");
    EXPECT_EQ(f.session.displayName, "Shade TestPaint3");

    // Choosing the second host moves the install folder and rebuilds the names from Paint2.
    f.session.SelectHost(1);
    EXPECT_EQ(f.session.installFolder, f.root.Path() + "/paint8/bin/plug-ins/Shade");
    EXPECT_EQ(f.session.registName, "ShadeTestPaint2");

    // Single mode stops after version 9, so only one host is kept.
    f.session.searchMulti = 0;
    ASSERT_TRUE(f.session.SearchRegistry(list, ""));
    EXPECT_EQ(f.session.hosts.size(), 1u);
}

// A CurrentUser key shadows the LocalMachine key of the same path; a key that no hive has finds
// nothing; a leading empty entry ends the list before the real one.
TEST_F(RegistrySearch, CurrentUserComesFirstAndMissingKeysFindNothing) {
    platform::RegistryKey user;
    user.Create(platform::RegistryHive::CurrentUser, "SOFTWARE\\Paint\\9");
    user.WriteString("Path", f.root.Path() + "/user");
    ASSERT_TRUE(f.session.SearchRegistry("Paint\\9\\Path", ""));
    EXPECT_EQ(f.session.hosts[0], f.root.Path() + "/user");
    EXPECT_FALSE(f.session.SearchRegistry("Nothing\\Here\\Path", ""));
    EXPECT_FALSE(f.session.SearchRegistry(",Paint\\9\\Path", "")) << "an empty entry ends the list";
}

// Missing fails and Viewer hits at index 1, so Plugins, at index 1 of subs, is added; Main is
// empty, so the install folder is the host plus Plugins, while pathHost keeps the bare location.
TEST(UninstallSearch, FindsTheLocationAndAddsTheSubFolder) {
    InstallerFixture f;
    f.Script("[Folder]\r\nMain=\r\n");
    f.StartSession();
    const std::string host = f.root.Path() + "/opt/Viewer";
    platform::MakeFolders(host);
    platform::RegistryKey key;
    key.Create(platform::RegistryHive::LocalMachine, std::string(setup::kUninstallRoot) + "\\Viewer");
    key.WriteString("InstallLocation", host);
    EXPECT_TRUE(f.session.SearchUninstallEntries("Missing,Viewer", "x,Plugins"));
    EXPECT_EQ(f.session.installFolder, host + "/Plugins");
    EXPECT_EQ(f.session.pathHost, host);
}

// Target.bin lies three folders below the programs folder. Limit 2 misses it and leaves the
// programs folder plus Shade. With limit 3, after none.bin fails, it is found with the name's case
// ignored, and plug-ins, the second part of subs, is added. The dot folders in each listing give
// the ticks.
TEST(FileSearch, StopsAtTheDepthLimitAndAtTheFirstHit) {
    InstallerFixture f;
    f.Script("[Folder]\r\nMain=Shade\r\n");
    f.StartSession();
    const std::string programs = f.session.programsFolder;
    f.Put(programs + "/a/b/c/Target.bin", "x");
    int ticks = 0;
    f.session.view.searchTick = [&ticks] { ++ticks; };
    EXPECT_FALSE(f.session.SearchFiles("target.bin", "", 2));
    EXPECT_EQ(f.session.installFolder, programs + "/Shade");
    EXPECT_TRUE(f.session.SearchFiles("none.bin,target.bin", ",plug-ins", 3));
    EXPECT_EQ(f.session.pathHost, programs + "/a/b/c");
    EXPECT_EQ(f.session.installFolder, programs + "/a/b/c/plug-ins/Shade");
    EXPECT_GT(ticks, 0);
}

// The expected paths place the fixture's system program folder at root/usr. Without a hit, a
// sub-folder leading out starts from its bin folder, so .. lands on usr itself; a sub-folder that
// stays inside keeps the programs folder as its base.
TEST(FileSearch, ASubFolderLeadingOutOfTheProgramsFolderIsProposedInTheSystemTreeWhenNothingIsFound) {
    InstallerFixture f;
    f.Script("[Folder]\r\nMain=Shade\r\n");
    f.StartSession();
    const std::string usr = f.root.Path() + "/usr";
    const struct {
        const char* sub;
        std::string installFolder;
    } cases[] = {
        // Where the program would lie: its sub-folder in the system's tree, not beside the programs folder.
        {"../lib/paint/plug-ins", usr + "/lib/paint/plug-ins/Shade"},
        {"..", usr + "/Shade"},
        // A sub-folder inside the program's folder keeps the programs folder as its base.
        {"plug-ins", f.session.programsFolder + "/plug-ins/Shade"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(f.session.SearchFiles("paint.bin", c.sub, 1));
        EXPECT_EQ(f.session.installFolder, c.installFolder) << c.sub;
    }
    // A program found anywhere is the base.
    f.Put(f.session.programsFolder + "/Paint/paint.bin", "x");
    EXPECT_TRUE(f.session.SearchFiles("paint.bin", "../lib/paint/plug-ins", 1));
    EXPECT_EQ(f.session.installFolder, f.session.programsFolder + "/lib/paint/plug-ins/Shade");
}

class ExistingInstallation : public testing::Test {
  protected:
    void SetUp() override {
        f.Profiles("2", "3");
        f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n");
        f.StartSession();
        installed = f.root.Path() + "/installed";
        platform::MakeFolders(installed);
    }
    void Installed(const char* major, const char* minor) {
        platform::RegistryKey key;
        key.Create(platform::RegistryHive::LocalMachine, std::string(setup::kUninstallRoot) + "\\ShadeTest");
        key.WriteString("InstallLocation", installed);
        key.WriteString("MajorVer", major);
        key.WriteString("MinorVer", minor);
    }
    InstallerFixture f;
    std::string installed;
};

// With no entry at all, CheckExisting is false; once an entry exists, each call rereads the
// versions and the title profile, so every rewrite changes the state.
TEST_F(ExistingInstallation, VersionsDecideUpdateOrNewest) {
    EXPECT_FALSE(f.session.CheckExisting());
    Installed("0", "50");
    ASSERT_TRUE(f.session.CheckExisting());
    EXPECT_EQ(f.session.oldPortalVersion, 1.0);
    EXPECT_EQ(f.session.state, InstallState::PortalPresent) << "no title profile: ExceptUpdate";
    EXPECT_EQ(f.session.installFolder, installed);

    InstallerFixture::WriteProfile(installed + "/Title.pro", {{"MajorVer", "3"}, {"MinorVer", "0"}});
    ASSERT_TRUE(f.session.CheckExisting());
    EXPECT_EQ(f.session.state, InstallState::Update) << "portal 1.00 < 2.00";
    Installed("2", "0");
    ASSERT_TRUE(f.session.CheckExisting());
    EXPECT_EQ(f.session.state, InstallState::Newest);
    InstallerFixture::WriteProfile(installed + "/Title.pro", {{"MajorVer", "2"}, {"MinorVer", "99"}});
    ASSERT_TRUE(f.session.CheckExisting());
    EXPECT_EQ(f.session.state, InstallState::Update) << "title 2.99 < 3.00";
}

// A level of 0 makes the choice look for an installation first; it finds ShadeTest, returns false
// without starting the search, and clears helpTicked.
TEST_F(ExistingInstallation, ChoiceWithoutSearchLevelTakesTheInstallation) {
    Installed("2", "0");
    f.Script(
        "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Select]\r\nNumberOfItem=1\r\nItem1=Here\r\n"
        "SearchFileLevel1=0\r\nSearchFileName1=x\r\n");
    f.StartSession();
    EXPECT_FALSE(f.session.RunSelectChoice(0)) << "no search runs";
    EXPECT_EQ(f.session.state, InstallState::PortalPresent);
    EXPECT_FALSE(f.session.helpTicked);
}

// same has equal times and 5 against 2 bytes, so Update by 3. older has a source 100 s older, so
// Skip, but flag 1 forces Overwrite. Flag 2 skips same but not empty, whose zero-byte destination
// is New first. Flag 4 skips even a file with no destination. A missing source is New with 0
// bytes.
TEST(ClassifyFile, DecisionsByFlagsSizesAndTimes) {
    InstallerFixture f;
    f.Script("[Folder]\r\nMain=Shade\r\n");
    f.StartSession();
    const std::string dest = f.session.installFolder;
    const time_t base = 1700000000;
    f.Put(f.Source("same"), "12345", base);
    f.Put(dest + "/same", "12", base);
    f.Put(f.Source("older"), "12345", base - 100);
    f.Put(dest + "/older", "12", base);
    f.Put(f.Source("empty"), "12345");
    f.Put(dest + "/empty", "");
    f.Put(f.Source("fresh"), "12345");
    struct Case {
        const char* entry;
        setup::FileDecision decision;
        long long difference;
    };
    using D = setup::FileDecision;
    const Case cases[] = {
        {"same", D::Update, 3},  {"older", D::Skip, 0}, {"older,1", D::Overwrite, 3},
        {"same,2", D::Skip, 0},  {"empty", D::New, 5},  {"empty,2", D::New, 5},
        {"fresh,4", D::Skip, 0}, {"fresh", D::New, 5},  {"missing", D::New, 0},
    };
    for (const Case& c : cases) {
        const setup::FileClass got = f.session.ClassifyFile(c.entry);
        EXPECT_EQ(got.decision, c.decision) << c.entry;
        EXPECT_EQ(got.difference, c.difference) << c.entry;
    }
    // Flag 128 picks the system folder and 64 the Windows folder; 192 holds both, and the system
    // folder wins.
    EXPECT_EQ(f.session.ClassifyFile("sub/file,128").destination, f.session.shell.system + "/sub/file");
    EXPECT_EQ(f.session.ClassifyFile("sub/file,64").destination, f.session.shell.windows + "/sub/file");
    EXPECT_EQ(f.session.ClassifyFile("sub/file,192").destination, f.session.shell.system + "/sub/file");
    EXPECT_EQ(f.session.ClassifyFile("sub/file").localName, "file");
    for (const char* bad : {"../escape", "a/../../b", "/etc/passwd", "", "a//b"})
        EXPECT_FALSE(f.session.ClassifyFile(bad).valid) << bad;

    // A session started in test mode keeps the whole name for the per-user copies.
    InstallerFixture t;
    t.StartSession(true);
    EXPECT_EQ(t.session.ClassifyFile("sub/file").localName, "sub/file");
}

}  // namespace
