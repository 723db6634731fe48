/*
 * These tests run InstallerSession's installation through RunUnattended in an InstallerFixture
 * sandbox and check the progress log, the portal and title logs, the registry, the desktop entries
 * and the command links it leaves. Prepare builds the common case from kScript: sources, a
 * per-user value that already exists and a menu entry that already exists. Further tests cover
 * reruns over a finished installation, test mode, hostile or overlong entries, refused names,
 * failing writes, files held open and the language of the texts. Each case starts the session
 * again with StartSession after changing the sandbox, since the session takes its state from the
 * files when it starts.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/registry.h"
#include "platform/ui_services.h"
#include "setup/installer/install_probe.h"
#include "setup/installer/installer_fixture.h"
#include "setup/installer/unattended_run.h"
#include "testdata/scoped_locale.h"

namespace {

// The HKLM items cover a number, a number without digits, empty parentheses, a missing '=' and a
// string; note.txt carries a flag and is copied but left out of the title log's File items; the
// second shortcut has no description.
const char* const kScript =
    "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n"
    "[Folder]\r\nMain=Shade\r\nNumberOfItem=1\r\nItem1=Style\r\n"
    "[File]\r\nNumberOfItem=4\r\nItem1=prog\r\nItem2=Style/a.as\r\nItem3=note.txt,8\r\nItem4=Title.pro\r\n"
    "[LocalSettings]\r\nNumberOfItem=1\r\nItem1=User.ini\r\n"
    "[Registry HKLM]\r\nPath=SOFTWARE\\TestWorks\\Shade\r\nNumberOfItem=5\r\n"
    "Item1=Three=(3)\r\nItem2=Letter=(x)\r\nItem3=Empty=()\r\nItem4=NoEquals\r\nItem5=Name=text\r\n"
    "[Registry HKCU]\r\nPath=SOFTWARE\\TestWorks\\Shade\r\nNumberOfItem=1\r\nItem1=Kept=new\r\n"
    "[Shortcut]\r\nNumberOfItem=2\r\nItem1=prog,Shade Program,Runs it\r\nItem2=note.txt,Shade Note\r\n";

// A sandbox with the script, its sources, a user value that exists already and a shortcut that exists.
void Prepare(InstallerFixture& f) {
    f.Profiles();
    f.Script(kScript);
    for (const char* name : {"prog", "Style/a.as", "note.txt", "UnInstaller", "UnInstaller.txt", "Rastra.dl"})
        InstallerFixture::Put(f.Source(name), std::string("content of ") + name);
    // An executable prog gets an Exec line that runs it directly, without xdg-open.
    chmod(f.Source("prog").c_str(), 0755);
    platform::RegistryKey user;
    // Kept exists before the run, so the HKCU list must leave it at "old".
    user.Create(platform::RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade");
    user.WriteString("Kept", "old");
    f.StartSession(false);
    // This comes after StartSession because the shell folders are known only from the session; the
    // pre-existing Shade Note entry must survive the run.
    InstallerFixture::Put(f.session.shell.commonPrograms + "/Shade Note.desktop", "mine");
}

TEST(InstallPass, InstallsFilesLogsRegistryAndShortcuts) {
    InstallerFixture f;
    Prepare(f);
    std::string why;
    // The single syntax error makes the whole run report failure, while every other step still
    // happens.
    EXPECT_FALSE(setup::RunUnattended(f.session, why)) << "the entry without '=' is an error";
    const std::string dest = f.session.installFolder;
    // The install folder is the programs folder joined with the script's Main folder.
    EXPECT_EQ(dest, f.session.programsFolder + "/Shade");
    EXPECT_EQ(f.session.errorCount, 1);
    EXPECT_NE(f.session.progressLog.find("*** エラー *** > Registry Syntax: NoEquals\r\n"),
              std::string::npos);
    EXPECT_NE(f.session.progressLog.find(">Registry [HKLM]: Name\r\n"), std::string::npos)
        << "the rest goes on";
    // An existing value gets no step line.
    EXPECT_EQ(f.session.progressLog.find("Registry [HKCU]: Kept"), std::string::npos) << "existing value";

    for (const char* name : {"prog", "Style/a.as", "note.txt", "UnInstaller", "UnInstaller.txt", "Rastra.dl"})
        EXPECT_EQ(ReadFile(dest + "/" + name), std::string("content of ") + name) << name;

    const std::string portalLog = dest + "/Installer.pl1", titleLog = dest + "/Title.tl1";
    EXPECT_EQ(platform::ReadProfileString("Portal", "RegistName", "", portalLog), "ShadeTest");
    EXPECT_EQ(platform::ReadProfileString("Title", "Profile", "", titleLog), "Title.pro");
    // note.txt is copied (checked below) but its flag keeps it out of this list.
    EXPECT_EQ(LogItems(titleLog, "File"), (std::vector<std::string>{"prog", "Style/a.as", "Title.pro"}));
    EXPECT_EQ(LogItems(titleLog, "Folder"), (std::vector<std::string>{dest + "/Style"}));
    EXPECT_EQ(LogItems(portalLog, "LocalSettings"), (std::vector<std::string>{"User.ini"}));
    // One record for each value that WriteUninstallEntry writes.
    EXPECT_EQ(LogItems(portalLog, "Registry Uninstall").size(), 10u);
    EXPECT_EQ(LogItems(titleLog, "Registry HKLM"),
              (std::vector<std::string>{"Three", "Letter", "Empty", "Name"}));
    EXPECT_EQ(LogItems(titleLog, "Registry HKCU"), (std::vector<std::string>{"Kept"}));
    const std::string menuLink = f.session.shell.commonPrograms + "/Shade Program.desktop";
    const std::string desktopLink = f.session.shell.commonDesktop + "/Shade Program.desktop";
    // The second shortcut is missing here because its menu entry existed already, and only the
    // first shortcut goes on the desktop.
    EXPECT_EQ(LogItems(titleLog, "Shortcut"), (std::vector<std::string>{menuLink, desktopLink}));
    EXPECT_NE(ReadFile(menuLink).find("Comment=Runs it\n"), std::string::npos);
    EXPECT_NE(ReadFile(menuLink).find("Exec=\"" + dest + "/prog\"\n"), std::string::npos);
    EXPECT_NE(ReadFile(menuLink).find("Icon=" + dest + "/icon.png\n"), std::string::npos)
        << "the portal's icon";
    EXPECT_EQ(ReadFile(f.session.shell.commonPrograms + "/Shade Note.desktop"), "mine");

    platform::RegistryKey uninstall;
    ASSERT_TRUE(uninstall.Open(platform::RegistryHive::LocalMachine,
                               std::string(setup::kUninstallRoot) + "\\ShadeTest"));
    std::string text;
    EXPECT_TRUE(uninstall.ReadString("InstallLocation", text));
    EXPECT_EQ(text, dest);
    EXPECT_TRUE(uninstall.ReadString("UninstallString", text));
    EXPECT_EQ(text, "\"" + dest + "/UnInstaller\"");
    platform::RegistryKey values;
    ASSERT_TRUE(values.Open(platform::RegistryHive::LocalMachine, "SOFTWARE\\TestWorks\\Shade"));
    std::uint32_t number = 99;
    EXPECT_TRUE(values.ReadNumber("Three", number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(values.ReadNumber("Letter", number));
    // Parentheses around text that is not a number still make a number, namely 0.
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(values.ReadString("Empty", text));
    // Empty parentheses are not a number, so the text is stored as it stands.
    EXPECT_EQ(text, "()");
    platform::RegistryKey user;
    ASSERT_TRUE(user.Open(platform::RegistryHive::CurrentUser, "SOFTWARE\\TestWorks\\Shade"));
    EXPECT_TRUE(user.ReadString("Kept", text));
    EXPECT_EQ(text, "old");

    // A second installation finds the first (its files as new as the sources: Update) and adds no doubles.
    const std::string portalBefore = ReadFile(portalLog), titleBefore = ReadFile(titleLog);
    f.StartSession(false);
    setup::RunUnattended(f.session, why);
    // The sources are no newer than the copies, so this run only updates and records no item
    // twice.
    EXPECT_EQ(f.session.state, setup::InstallState::Newest);
    EXPECT_NE(f.session.progressLog.find(">Copy File: prog (Update)"), std::string::npos);
    EXPECT_EQ(ReadFile(portalLog), portalBefore);
    EXPECT_EQ(ReadFile(titleLog), titleBefore);
}

// The PATH of the process for the life of the object.
class ScopedPath {
  public:
    // A PATH that was unset before is restored as an empty one.
    explicit ScopedPath(const std::string& path) : previous_(getenv("PATH") ? getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", previous_.c_str(), 1); }

  private:
    std::string previous_;
};

TEST(InstallPass, CommandsAreLinkedOntoThePathAndAnotherFileThereStays) {
    // Each loop runs the same case once for the per-user command folder and once for the system
    // one.
    for (const bool system : {false, true}) {
        InstallerFixture f;
        f.Profiles();
        f.Script(
            "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\n"
            "[File]\r\nNumberOfItem=2\r\nItem1=prog\r\nItem2=tool\r\n"
            "[Command]\r\nNumberOfItem=3\r\nItem1=prog\r\nItem2=tool\r\nItem3=../escape\r\n");
        for (const char* name : {"prog", "tool", "UnInstaller", "UnInstaller.txt", "Rastra.dl"})
            InstallerFixture::Put(f.Source(name), name);
        f.StartSession(false);
        // Start sets systemInstall from the effective user, so it is overridden only after
        // StartSession.
        f.session.systemInstall = system;
        const std::string folder = system ? f.session.shell.commonCommands : f.session.shell.commands;
        EXPECT_EQ(folder, f.root.Path() + (system ? "/usr/local/bin" : "/.local/bin"));
        // A file of someone else at tool's link path must stay and must not be recorded.
        InstallerFixture::Put(folder + "/tool", "somebody else's");
        std::string why;
        setup::RunUnattended(f.session, why);
        const std::string dest = f.session.installFolder;
        EXPECT_EQ(setup::LinkTarget(folder + "/prog"), dest + "/prog");
        EXPECT_EQ(ReadFile(folder + "/tool"), "somebody else's");
        EXPECT_NE(
            f.session.progressLog.find(">Command Link (skip: another file is there): " + folder + "/tool"),
            std::string::npos);
        EXPECT_NE(f.session.progressLog.find("Bad Command Entry: ../escape"), std::string::npos);
        EXPECT_EQ(LogItems(dest + "/Title.tl1", "Command"), (std::vector<std::string>{folder + "/prog"}))
            << "only the link it made is the removal's to take";
        // The Finish page calls the command by its link, by name where the link's folder is on the PATH.
        EXPECT_EQ(f.session.command, folder + "/prog");
        {
            const ScopedPath path("/usr/bin:" + folder);
            // ComputeTotals works the call out again under the new PATH, now giving the bare name.
            f.session.ComputeTotals();
            EXPECT_EQ(f.session.command, "prog");
        }

        // Installed again into the same folder: the link is its own and stays recorded once.
        f.StartSession(false);
        f.session.systemInstall = system;
        setup::RunUnattended(f.session, why);
        EXPECT_NE(f.session.progressLog.find(">Command Link (kept): " + folder + "/prog"), std::string::npos);
        // A kept link is recorded once, not added again beside the first record.
        EXPECT_EQ(LogItems(dest + "/Title.tl1", "Command").size(), 1u);
    }
}

TEST(InstallPass, TestModeLogsTheSameAndTouchesOnlyItsLogs) {
    InstallerFixture real;
    Prepare(real);
    std::string why;
    setup::RunUnattended(real.session, why);

    InstallerFixture dry;
    Prepare(dry);
    dry.StartSession(true);
    const auto before = FilesBelow(dry.root.Path());
    setup::RunUnattended(dry.session, why);
    // Apart from the sandbox roots, a dry run logs line for line what a real run logs.
    EXPECT_EQ(WithoutRoot(dry.session.progressLog, dry.root.Path()),
              WithoutRoot(real.session.progressLog, real.root.Path()));

    EXPECT_FALSE(std::filesystem::exists(dry.session.installFolder));
    auto after = FilesBelow(dry.root.Path());
    EXPECT_EQ(LogItems(dry.Source("Title.tl1"), "File"),
              (std::vector<std::string>{"prog", "Style/a.as", "Title.pro"}));
    EXPECT_EQ(LogItems(dry.Source("Title.tl1"), "Shortcut").size(), 2u);
    // Both logs must exist in the source folder; with them removed, the tree must be the same as
    // before the run.
    EXPECT_EQ(after.erase(dry.Source("Installer.pl1")), 1u);
    EXPECT_EQ(after.erase(dry.Source("Title.tl1")), 1u);
    EXPECT_EQ(after, before);
}

TEST(InstallPass, HostileEntriesAreRefusedWithALine) {
    InstallerFixture f;
    f.Profiles();
    f.Script(
        "[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\nNumberOfItem=1\r\n"
        "Item1=../../escaped\r\n"
        "[File]\r\nNumberOfItem=2\r\nItem1=../outside\r\nItem2=/etc/hostname\r\n"
        "[Registry HKLM]\r\nPath=SYSTEM\\Elsewhere\r\nNumberOfItem=1\r\nItem1=A=b\r\n"
        "[Registry HKCU]\r\nPath=SOFTWARE\\TestWorks\r\nNumberOfItem=2\r\nItem1=L=" +
        std::string(255, 'v') + "w\r\nItem2=CutIfReadIntoAPathBuffer=" + std::string(250, 'v') +
        "\r\n[Shortcut]\r\nNumberOfItem=2\r\nItem1=../../../bin/sh,Shell\r\n"
        "Item2=nocomma\r\n");
    // Files exist where the escaping entries point, so their refusal comes from the form of the
    // entry and not from a missing source.
    InstallerFixture::Put(f.root.Path() + "/opt/outside", "source outside");
    InstallerFixture::Put(f.root.Path() + "/outside", "source outside");
    f.StartSession(false);
    std::string why;
    EXPECT_FALSE(setup::RunUnattended(f.session, why));
    const std::string& log = f.session.progressLog;
    for (const char* line :
         {"Bad Folder Entry: ../../escaped", "Bad File Entry: ../outside", "Bad File Entry: /etc/hostname",
          "Registry Path Refused: SYSTEM\\Elsewhere", "Registry Value Too Long: L",
          "Entry Too Long [Registry HKCU]: CutIfReadIntoAPathBuffer=vvvv",
          "Bad Shortcut text: ../../../bin/sh,Shell", "Bad Shortcut text: nocomma"})
        EXPECT_NE(log.find(std::string("*** エラー *** > ") + line), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(f.root.Path() + "/escaped"));
    // The key outside SOFTWARE was never created.
    EXPECT_FALSE(platform::RegistryKeyExists(platform::RegistryHive::LocalMachine, "SYSTEM\\Elsewhere"));
    platform::RegistryKey user;
    // An entry too long for its buffer is refused whole, never stored cut.
    for (const char* name : {"L", "CutIfReadIntoAPathBuffer"})
        EXPECT_FALSE(user.Open(platform::RegistryHive::CurrentUser, "SOFTWARE\\TestWorks") &&
                     user.HasValue(name))
            << name;
    // Both file entries were refused, so none was recorded.
    EXPECT_TRUE(LogItems(f.session.installFolder + "/Title.tl1", "File").empty());
}

TEST(InstallPass, NamesThatWouldLeaveTheirFolderOrKeyAreRefused) {
    struct Case {
        const char* what;
        std::function<void(setup::InstallerSession&)> change;
        std::string line;
    };
    const Case cases[] = {
        {"title log outside", [](auto& s) { s.script.title = "../../escaped"; },
         "Bad Profile Name [Title]: ../../escaped"},
        {"portal profile outside", [](auto& s) { s.script.portal = "a/b"; },
         "Bad Profile Name [Portal]: a/b"},
        {"empty registration name", [](auto& s) { s.registName = ""; }, "Registry Path Refused: "},
        {"registration name with a level", [](auto& s) { s.registName = "..\\Run"; },
         "Registry Path Refused: ..\\Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallerFixture f;
        Prepare(f);
        // Each change is made after Prepare has started the session, which is what the run then
        // uses.
        c.change(f.session);
        std::string why;
        EXPECT_FALSE(setup::RunUnattended(f.session, why));
        EXPECT_NE(f.session.progressLog.find("*** エラー *** > " + c.line + "\r\n"), std::string::npos)
            << f.session.progressLog;
        // A bad name stops the pass before any copy, log or uninstall value is written.
        EXPECT_FALSE(std::filesystem::exists(f.session.installFolder + "/prog")) << "nothing was installed";
        EXPECT_FALSE(std::filesystem::exists(f.root.Path() + "/escaped.tl1"));
        platform::RegistryKey uninstall;
        EXPECT_FALSE(uninstall.Open(platform::RegistryHive::LocalMachine, setup::kUninstallRoot) &&
                     uninstall.HasValue("DisplayName"));
    }

    // Per-user copies never leave the user's Local Application Data folder.
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host's folder" : "own folder");
        InstallerFixture f;
        f.Profiles();
        // With host set, the local folder comes from the script's key; otherwise the portal's
        // company folder is changed after the start, so both ways are checked.
        f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n" +
                 std::string(host ? "FolderPemberlow=../../elsewhere\r\n" : "") +
                 "[Folder]\r\nMain=Shade\r\nNumberOfItem=1\r\nItem1=Style\r\n"
                 "[File]\r\nNumberOfItem=1\r\nItem1=Style/a.as,32\r\n");
        InstallerFixture::Put(f.Source("Style/a.as"), "new");
        for (const char* name : {"UnInstaller", "UnInstaller.txt", "Rastra.dl"})
            InstallerFixture::Put(f.Source(name), name);
        const std::string victim = f.root.Path() + "/elsewhere/a.as";
        InstallerFixture::Put(victim, "theirs", 1000);
        f.StartSession(false);
        if (!host) f.session.portal.localFolderCompany = "../../elsewhere";
        std::string why;
        EXPECT_FALSE(setup::RunUnattended(f.session, why));
        // The file outside the local data folder keeps its content despite the newer source.
        EXPECT_EQ(ReadFile(victim), "theirs");
        EXPECT_NE(f.session.progressLog.find("*** エラー *** > Bad Local Folder: "), std::string::npos)
            << f.session.progressLog;
    }
}

TEST(InstallPass, ALogThatCannotBeWrittenFailsTheRun) {
    InstallerFixture f;
    Prepare(f);
    // A folder standing at the title log's path makes every write to that log fail.
    std::filesystem::create_directories(f.session.installFolder + "/Title.tl1/taken");  // no file fits there
    std::string why;
    EXPECT_FALSE(setup::RunUnattended(f.session, why));
    EXPECT_NE(f.session.progressLog.find("*** エラー *** > Log Write Failed [Title] Name: " +
                                         f.session.installFolder + "/Title.tl1\r\n"),
              std::string::npos)
        << f.session.progressLog;
}

TEST(InstallPass, AFailedCopyLeavesNoTemporaryFile) {
    InstallerFixture f;
    Prepare(f);
    InstallerFixture::Put(f.Source("prog"), std::string(1 << 20, 'p'));
    // Files may grow to 256 KiB only: the copy of prog breaks off, the logs and hives still fit.
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 256 * 1024;
    // With SIGXFSZ ignored, writing past the limit fails with an error instead of ending the test
    // process; the limit and the handler are restored before any expectation.
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    const bool done = setup::RunUnattended(f.session, why);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, handler);
    EXPECT_FALSE(done);
    const std::string dest = f.session.installFolder + "/prog";
    // The failed copy gets an error line naming destination and source.
    EXPECT_NE(f.session.progressLog.find("*** エラー *** > " + dest + " <- " + f.Source("prog")),
              std::string::npos)
        << f.session.progressLog;
    // Neither the temporary file nor a cut copy stays behind.
    EXPECT_FALSE(std::filesystem::exists(dest + ".part"));
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST(InstallPass, SupportFilesListedByAScriptStayOutOfTheTitleLog) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "real mode");
        InstallerFixture f;
        Prepare(f);
        std::string script = kScript;
        const std::string files =
            "NumberOfItem=4\r\nItem1=prog\r\nItem2=Style/a.as\r\nItem3=note.txt,8\r\nItem4=Title.pro";
        // The File list now names two support files besides prog.
        script.replace(script.find(files), files.size(),
                       "NumberOfItem=3\r\nItem1=prog\r\nItem2=Rastra.dl\r\nItem3=UnInstaller");
        f.Script(script);
        platform::ScriptedUi ui;
        // The scripted UI collects the messages the session shows for this scope.
        platform::ScopedUi scope(&ui);
        f.StartSession(testMode);
        std::string why;
        setup::RunUnattended(f.session, why);
        const std::string log = (testMode ? f.source : f.session.installFolder) + "/Title.tl1";
        // Support files named by the script are copied as support files and never recorded in the
        // title log.
        EXPECT_EQ(LogItems(log, "File"), std::vector<std::string>{"prog"});
        // Only test mode shows the warnings about support files in the source.
        if (!testMode) continue;
        std::vector<std::string> shown;
        for (const platform::MessageRequest& m : ui.shown)
            shown.push_back(m.text);
        EXPECT_EQ(shown, (std::vector<std::string>{"*** Don't Include Rastra.dl in source ***",
                                                   "*** Don't Include UnInstaller in source ***"}));
    }
}

TEST(InstallPass, AnOldRegistrationDifferingOnlyInCaseIsTheNewOne) {
    InstallerFixture f;
    Prepare(f);
    std::string why;
    setup::RunUnattended(f.session, why);
    // Installed again, the old registration named in other letters: the store finds it as this one.
    f.StartSession(false);
    // The old name differs from the new one only in case.
    f.session.oldRegistName = "SHADETEST";
    setup::RunUnattended(f.session, why);
    EXPECT_NE(f.session.progressLog.find(">>Delete Old Uninstall Registry: SHADETEST"), std::string::npos);
    platform::RegistryKey uninstall;
    ASSERT_TRUE(uninstall.Open(platform::RegistryHive::LocalMachine,
                               std::string(setup::kUninstallRoot) + "\\ShadeTest"));
    // Registry names ignore case, so deleting the "old" key would have removed the new entry as
    // well.
    EXPECT_TRUE(uninstall.HasValue("UninstallString"));
}

TEST(InstallPass, AFullProgressLogKeepsItsEndAndEveryErrorLine) {
    setup::InstallerSession s;
    s.Log(true, true, "first step");
    s.Log(false, false, "early error");
    for (int i = 0; i < 3000; ++i)
        s.Log(i % 500 == 0, i != 1501, "line %d of a long run", i);
    s.Log(true, true, "*** %d Error Detected ***", s.errorCount);
    const std::string& log = s.progressLog;
    EXPECT_LT(log.size(), setup::kProgressLogSize);
    // The oldest ordinary lines are the first to give way when the log is full.
    EXPECT_EQ(log.find("first step"), std::string::npos) << "the oldest plain lines gave way";
    for (const char* kept :
         {"*** エラー *** > early error\r\n", "*** エラー *** > line 1501 of a long run\r\n",
          "line 2999 of a long run\r\n", ">*** 2 Error Detected ***\r\n"})
        EXPECT_NE(log.find(kept), std::string::npos) << kept;
    // The final summary line is still the last one in the log.
    EXPECT_TRUE(log.ends_with(">*** 2 Error Detected ***\r\n"));
}

TEST(InstallPass, AFileHeldByARunningProgramStopsTheRunBeforeThePass) {
    InstallerFixture f;
    Prepare(f);
    std::string why;
    setup::RunUnattended(f.session, why);
    const std::string held = f.session.installFolder + "/prog";
    // The family's programs hold a shared lock on the files they keep open.
    const int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    f.StartSession(false);
    EXPECT_EQ(f.session.FileInUse(), held);
    EXPECT_FALSE(setup::RunUnattended(f.session, why));
    EXPECT_NE(why.find(held), std::string::npos);
    // A held file stops RunUnattended before the pass writes any progress line.
    EXPECT_TRUE(f.session.progressLog.empty()) << "the pass did not start";
    close(fd);
    f.StartSession(false);
    EXPECT_EQ(f.session.FileInUse(), "");
    // A file this user may not write is replaced through a new file: no reason to wait.
    chmod(held.c_str(), 0444);
    EXPECT_EQ(f.session.FileInUse(), "");
}

}  // namespace

namespace {

TEST(InstallPass, ALocalLibraryBesideTheProgramGivesTheTextsAndBringsItsRemovalTwin) {
    // A C locale uses the English texts of a local library when there is one.
    const ScopedLocale locale("C.UTF-8");
    InstallerFixture f;
    f.Profiles();
    f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n");
    f.StartSession(false);
    EXPECT_FALSE(f.session.localLibraryFound);
    // Without a local library the program's own Japanese texts are used.
    EXPECT_EQ(f.session.strings.String(setup::kStrCancelQuestion), "インストールを中止しますか？");
    std::filesystem::copy_file(LOCAL_FIXTURE_DIR "/InstallerLocal.so", f.Source("InstallerLocal.so"));
    f.StartSession(false);
    EXPECT_TRUE(f.session.localLibraryFound);
    EXPECT_EQ(f.session.strings.String(setup::kStrCancelQuestion), "Cancel the installation?");
    const std::vector<std::string> support = f.session.SupportFiles();
    // With a local library, the removal's own local library joins the support files.
    EXPECT_NE(std::find(support.begin(), support.end(), "UnInstallerLocal.so,16"), support.end());

    // The English library: its page texts, and the removal program's, where the package has them; the
    // script's English keys.
    // (A new file: the loaded library's must not be rewritten under it.)
    std::filesystem::remove(f.Source("InstallerLocal.so"));
    std::filesystem::copy_file(SHEENOVA_BIN_DIR "/InstallerLocal.so", f.Source("InstallerLocal.so"));
    f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\nWindowTitle=設定\r\nWindowTitle[en]=Setup\r\n");
    for (const char* name : {"UnInstaller.en.txt", "Installer.en.txt"})
        InstallerFixture::Put(f.Source(name), "");
    f.StartSession(false);
    EXPECT_EQ(f.session.language, "en");
    EXPECT_EQ(f.session.script.windowTitle, "Setup");
    // The setup text file is chosen by the language the library gives.
    EXPECT_EQ(f.session.folders.SetupTextFile(f.session.language), f.Source("Installer.en.txt"));
    const std::vector<std::string> english = f.session.SupportFiles();
    EXPECT_NE(std::find(english.begin(), english.end(), "UnInstaller.en.txt,16"), english.end());

    // A Japanese locale keeps the program's own texts, and still installs the twin for a later removal.
    const ScopedLocale japanese("ja_JP.UTF-8");
    f.StartSession(false);
    EXPECT_EQ(f.session.language, "");
    EXPECT_EQ(f.session.script.windowTitle, "設定");
    EXPECT_EQ(f.session.strings.String(setup::kStrCancelQuestion), "インストールを中止しますか？");
    // The support files do not change with the locale: the library and its removal texts are
    // installed all the same.
    EXPECT_EQ(f.session.SupportFiles(), english);
}

}  // namespace
