/*
 * GoogleTest cases for folder and mode detection, script and choice reading, language keys and
 * files, action-list bounds, cutting to buffers, profile reading, name suffixes and the test-mode
 * source check. Each case works in its own root_ folder and writes its input files with WriteAll
 * as "\r\n"-separated profile text before reading them back through the setup functions.
 */
#include "setup/common/setup_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/test_root.h"
#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/effective_names.h"
#include "setup/common/profile_key.h"
#include "setup/common/profile_keys.h"
#include "setup/common/setup_folders.h"
#include "testdata/work_growth.h"

namespace {

// Binary mode writes "\r\n" as given. Each call replaces the file's whole content.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SetupScriptTest : public testing::Test {
  protected:
    // The path of `name` inside this test's root folder.
    std::string File(const char* name) const { return root_.Path() + "/" + name; }
    platform::TestRoot root_;
};

TEST_F(SetupScriptTest, FoldersOfRealAndTestMode) {
    // There is no InstallerMaking.ini yet, so this is real mode with every folder the root.
    setup::SetupFolders real = setup::DetermineFolders(root_.Path());
    EXPECT_FALSE(real.testMode);
    EXPECT_EQ(real.source, root_.Path());
    EXPECT_EQ(real.script, root_.Path());
    EXPECT_EQ(real.ScriptFile(), File("Installer.ini"));
    EXPECT_EQ(real.SetupTextFile(), File("Installer.txt"));
    EXPECT_EQ(real.RemovalTextFile(), File("UnInstaller.txt"));

    // Title=2 must pick [Title2]; the /wrong of [Title1] must not be taken.
    WriteAll(File("InstallerMaking.ini"),
             "[Root]\r\nTitle=2\r\n[Title1]\r\nPathSource=/wrong\r\n"
             "[Title2]\r\nPathSource=/data/src\r\nPathDirective=/data/scripts\r\n");
    setup::SetupFolders test = setup::DetermineFolders(root_.Path());
    EXPECT_TRUE(test.testMode);
    EXPECT_EQ(test.module, root_.Path());
    EXPECT_EQ(test.source, "/data/src");
    EXPECT_EQ(test.script, "/data/scripts");
    // Only the names are joined; /data/scripts does not have to exist.
    EXPECT_EQ(test.ScriptFile(), "/data/scripts/Installer.ini");

    // A test-mode file that names no folders: no file is taken from the current folder or the root.
    WriteAll(File("InstallerMaking.ini"), "[Root]\r\nTitle=5\r\n");
    // Title=5 names a section the file lacks, so both folders and every file in them come out
    // empty.
    const setup::SetupFolders none = setup::DetermineFolders(root_.Path());
    EXPECT_TRUE(none.testMode);
    EXPECT_EQ(none.source, "");
    EXPECT_EQ(none.ScriptFile(), "");
    EXPECT_EQ(none.SetupTextFile(), "");
    EXPECT_EQ(none.RemovalTextFile(), "");
    EXPECT_EQ(setup::ProfilePath(none.source, "Pemberlow"), "");

    // The current folder before the scope is compared with the one inside it and the one after it.
    char before[4096], inside[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    {
        // Within this scope the root is current; the destructor at the closing brace makes
        // `before` current again.
        setup::ModuleDirectory module(root_.Path());
        ASSERT_NE(getcwd(inside, sizeof inside), nullptr);
        EXPECT_EQ(std::string(inside), root_.Path());
    }
    ASSERT_NE(getcwd(inside, sizeof inside), nullptr);
    EXPECT_EQ(std::string(inside), before);
}

TEST_F(SetupScriptTest, TextsOfALanguageComeFromItsKeysAndFiles) {
    const std::string path = File("Installer.ini");
    // The uppercase "ITEM1[EN]" checks that language keys match regardless of case.
    // "TextHelp[en]=" is empty on purpose.
    WriteAll(path,
             "[Profile]\r\nWindowTitle=セットアップ\r\nWindowTitle[en]=Setup\r\n"
             "[Select]\r\nNumberOfItem=2\r\nItem1=単体\r\nITEM1[EN]=stand-alone\r\nItem2=GIMP\r\n"
             "[Finish]\r\nTextHelp=ヘルプ\r\nTextHelp[en]=\r\n"
             "[Shortcut]\r\nNumberOfItem=1\r\nItem1=a.html,ヘルプ\r\nItem1[en]=a.html,Help\r\n");
    setup::SetupScript ja, en;
    ja.Read(path);
    en.Read(path, "en");
    EXPECT_EQ(ja.windowTitle, "セットアップ");
    EXPECT_EQ(en.windowTitle, "Setup");
    EXPECT_EQ(ja.selectItems, (std::vector<std::string>{"単体", "GIMP"}));
    EXPECT_EQ(en.selectItems, (std::vector<std::string>{"stand-alone", "GIMP"})) << "a key without one stays";
    EXPECT_EQ(en.finishTextHelp, "") << "a language's key may be empty on purpose";
    setup::SelectChoice choice;
    choice.Read(path, 1, "en");
    EXPECT_EQ(choice.item, "stand-alone");
    EXPECT_EQ(setup::ReadActionList(path, setup::kShortcutList, "", "en"),
              (std::vector<std::string>{"a.html,Help"}));
    // No key is written for "de", so the plain item is read.
    EXPECT_EQ(setup::ReadActionList(path, setup::kShortcutList, "", "de"),
              (std::vector<std::string>{"a.html,ヘルプ"}));

    // Page texts: a language's own file where there is one.
    const setup::SetupFolders folders = setup::DetermineFolders(root_.Path());
    // An empty file is enough, because only the file's existence as a regular file is checked.
    WriteAll(File("UnInstaller.en.txt"), "");
    EXPECT_EQ(folders.RemovalTextFile("en"), File("UnInstaller.en.txt"));
    EXPECT_EQ(folders.RemovalTextFile(""), File("UnInstaller.txt"));
    EXPECT_EQ(folders.SetupTextFile("en"), File("Installer.txt")) << "no Installer.en.txt";
    EXPECT_EQ(setup::LanguageFileName("Installer.txt", "en"), "Installer.en.txt");
}

TEST_F(SetupScriptTest, MissingScriptGivesTheDefaults) {
    setup::SetupScript script;
    // The file does not exist, so every field must keep its struct default.
    script.Read(File("none.ini"));
    EXPECT_EQ(script.main, "Unkown");
    EXPECT_EQ(script.exceptUpdate, 2);
    EXPECT_EQ(script.licenseFont, 1);
    EXPECT_EQ(script.finishItemHelp, 1);
    EXPECT_TRUE(script.selectItems.empty());
    EXPECT_EQ(script.titleFont.face, "ＭＳ Ｐゴシック");
    EXPECT_EQ(script.titleFont.height, 20);
    EXPECT_EQ(script.titleFont.weight, 700);
    EXPECT_EQ(script.boldFont.height, 14);
    EXPECT_EQ(script.normalFont.weight, 400);
    // The default License Font of 1 selects the bold font; any other value selects the normal one.
    EXPECT_EQ(&script.BodyFont(script.licenseFont), &script.boldFont);
    EXPECT_EQ(&script.BodyFont(2), &script.normalFont);
    // WindowTitle is empty here, so the caption is built from the default install word.
    EXPECT_EQ(setup::SetupCaption(script, "Shader", "Portal", false), "インストール - Shader / Portal");

    setup::RemovalFonts fonts;
    // The removal fonts fall back to height 13, with weight 700 for the title and 400 for normal
    // text.
    fonts.Read(File("none.txt"));
    EXPECT_EQ(fonts.title.height, 13);
    EXPECT_EQ(fonts.title.weight, 700);
    EXPECT_EQ(fonts.normal.weight, 400);
}

TEST_F(SetupScriptTest, ReadsTheScriptChoicesAndActionLists) {
    const std::string path = File("Installer.ini");
    // Covers every group of keys. [Shortcut] has a negative count, and [Folder] has no
    // NumberOfItem at all.
    WriteAll(path,
             "[Profile]\r\nPortal=Pemberlow\r\nTitle=Shader\r\nSuffix=Pre*Post\r\nExceptUpdate=3\r\n"
             "WindowTitle=Setup of Shader\r\n"
             "[Folder]\r\nMain=Sheenova\\Shader\r\n"
             "[Font]\r\nTitleFont=Sans\r\nTitleFontSize=24\r\nBoldFontWight=800\r\n"
             "[License]\r\nHide=1\r\nFont=0\r\nDoc=license.html,12\r\n"
             "[Select]\r\nNumberOfItem=2\r\nItem1=Editor A\r\nItem2=Editor B\r\n"
             "Define2=AB\r\nSearchFileLevel2=0\r\nSearchPlugin2=Vendor\\Path&Plug-ins\r\n"
             "[Ready]\r\nModeItem=1\r\nItemMenu=2\r\n"
             "[File]\r\nNumberOfItem=2\r\nItem1=shader.8bf,1\r\nItem2=Style\\a.as\r\n"
             "[File_A]\r\nNumberOfItem=1\r\nItem1=only-a.txt\r\n"
             "[File_B]\r\nNumberOfItem=2\r\nItem1=b1.txt\r\nItem2=b2.txt\r\n"
             "[Shortcut]\r\nNumberOfItem=-4\r\n"
             "[Registry HKCU]\r\nPath=SOFTWARE\\Sheenova\r\nNumberOfItem=1\r\nItem1=Count=(3)\r\n");
    setup::SetupScript script;
    script.Read(path);
    EXPECT_EQ(script.portal, "Pemberlow");
    EXPECT_EQ(script.title, "Shader");
    EXPECT_EQ(script.exceptUpdate, 3);
    EXPECT_EQ(script.main, "Sheenova\\Shader");
    EXPECT_EQ(script.titleFont.face, "Sans");
    EXPECT_EQ(script.titleFont.height, 24);
    // Only the weight key of the bold font is set, so the rest of that font keeps its defaults.
    EXPECT_EQ(script.boldFont.weight, 800);
    EXPECT_EQ(script.licenseHide, 1);
    EXPECT_EQ(script.licenseFont, 0);
    EXPECT_EQ(script.licenseDoc, "license.html,12");
    EXPECT_EQ(script.selectItems, (std::vector<std::string>{"Editor A", "Editor B"}));
    EXPECT_EQ(script.readyModeItem, 1);
    EXPECT_EQ(script.readyItemMenu, 2);
    // A set WindowTitle is used as it is, followed by the two-space test mark.
    EXPECT_EQ(setup::SetupCaption(script, "x", "y", true), "Setup of Shader  <<< TEST >>>");

    setup::SelectChoice first, second;
    first.Read(path, 1);
    second.Read(path, 2);
    EXPECT_EQ(first.item, "Editor A");
    // Choice 1 has no SearchFileLevel1, so it gets 3 and searches for a host.
    EXPECT_EQ(first.searchFileLevel, 3);
    EXPECT_TRUE(first.SearchesHost());
    EXPECT_EQ(second.define, "AB");
    // SearchFileLevel2=0 turns the host search off.
    EXPECT_FALSE(second.SearchesHost());
    EXPECT_EQ(second.searchPlugin, "Vendor\\Path&Plug-ins");

    // The base section, then one section per variant letter in the letters' order.
    EXPECT_EQ(setup::ReadActionList(path, setup::kFileList, "BA"),
              (std::vector<std::string>{"shader.8bf,1", "Style\\a.as", "b1.txt", "b2.txt", "only-a.txt"}));
    EXPECT_EQ(setup::ReadActionList(path, setup::kFileList, "").size(), 2u);
    // A count of -4 gives nothing, and no Shortcut_A or Shortcut_B section exists.
    EXPECT_TRUE(setup::ReadActionList(path, setup::kShortcutList, "AB").empty());
    // [Folder] holds only Main and no NumberOfItem, so its list is empty.
    EXPECT_TRUE(setup::ReadActionList(path, setup::kFolderList, "AB").empty());
    EXPECT_EQ(setup::ReadRegistryPath(path, setup::kRegistryHkcuList), "SOFTWARE\\Sheenova");
}

TEST_F(SetupScriptTest, HostileListsStayBoundedAndQuick) {
    // A choice whose Define names its variant 255 times, and a variant section of `count` items.
    const std::string path = File("Installer.ini");
    // Writes a script whose Define1 is 255 'A's, a base File section of 3 items and a File_A
    // section of `count` items.
    auto script = [&](int count) {
        std::string text = "[Select]\r\nNumberOfItem=1\r\nDefine1=" + std::string(255, 'A') +
                           "\r\n[File]\r\nNumberOfItem=3\r\nItem1=a\r\nItem2=b\r\nItem3=c\r\n"
                           "[File_A]\r\nNumberOfItem=" +
                           std::to_string(count) + "\r\n";
        for (int n = 1; n <= count; ++n)
            text += "Item" + std::to_string(n) + "=variant file " + std::to_string(n) + "\r\n";
        WriteAll(path, text);
    };
    // Reads choice 1, checks that its Define was not cut, and reads the File list with it as the
    // variants.
    auto read = [&] {
        setup::SelectChoice choice;
        choice.Read(path, 1);
        EXPECT_EQ(choice.define.size(), 255u);
        return setup::ReadActionList(path, setup::kFileList, choice.define);
    };
    // The variant's section is read once however often the Define names it, and the whole list is cut
    // at the list bound.
    script(9999);
    // 3 base items plus 9999 variant items pass the bound, so the list stops at 9999: the variant
    // items run from index 3 to "variant file 9996".
    std::vector<std::string> items = read();
    ASSERT_EQ(items.size(), std::size_t(setup::kMaxListItems));
    EXPECT_EQ(items[2], "c");
    EXPECT_EQ(items[3], "variant file 1");
    EXPECT_EQ(items.back(), "variant file 9996");
    script(2000);
    items = read();
    // Reading File_A once per letter would give 3 + 255 × 2000 items, cut at the bound. Reading it
    // once gives 2003.
    ASSERT_EQ(items.size(), 2003u) << "a section read once per letter of the Define";
    EXPECT_EQ(items.back(), "variant file 2000");
    // Every key looked up from the top of the section made the work grow with the square of it.
    const double growth = GrowthFromNTo4N(2000, [&](int count) {
        script(count);
        EXPECT_EQ(read().size(), std::size_t(count + 3));
    });
    EXPECT_LT(growth, kLinearGrowth);
}

TEST_F(SetupScriptTest, LongValuesAreCutToTheirBuffersOnACharacterBoundary) {
    const std::string path = File("Installer.ini");
    // 87 three-byte characters: 261 bytes, one character too many for a 260-byte buffer.
    std::string portal;
    for (int i = 0; i < 87; ++i)
        portal += "あ";
    WriteAll(path,
             "[Profile]\r\nPortal=" + portal + "\r\n[Font]\r\nNormalFont=" + std::string(40, 'f') + "\r\n");
    setup::SetupScript script;
    script.Read(path);
    // A 260-byte buffer keeps at most 259 bytes. 259 = 86 × 3 + 1 would split the 87th character,
    // so 86 characters (258 bytes) stay.
    EXPECT_EQ(script.portal, portal.substr(0, 258));
    // The 32-byte face buffer keeps 31 of the 40 bytes.
    EXPECT_EQ(script.normalFont.face, std::string(31, 'f'));
}

TEST_F(SetupScriptTest, ProfileKeysAndEffectiveNames) {
    const std::string path = setup::ProfilePath(root_.Path(), "Pemberlow");
    // ProfilePath adds the "pro" extension after a dot.
    EXPECT_EQ(path, File("Pemberlow.pro"));
    {
        // The profile is written and closed in its own scope before PortalProfile reads it.
        setup::CryptProfile p;
        p.Open(path, setup::kProfileKey);
        p.SetText("WindowName", "Pemberlow Playgrove");
        p.SetText("RegistName", "Pemberlow");
        p.SetText("DisplayName", "Pemberlow Series");
        p.SetText("MajorVer", "2");
        p.SetText("MinorVer", "5");
        ASSERT_TRUE(p.Close());
    }
    setup::PortalProfile portal;
    portal.Read(path);
    EXPECT_EQ(portal.windowName, "Pemberlow Playgrove");
    EXPECT_EQ(portal.displayName, "Pemberlow Series");
    // MajorVer 2 and MinorVer 5 give 2 + 5 × 0.01.
    EXPECT_DOUBLE_EQ(portal.Version(), 2.05);
    // A key never written reads as empty text.
    EXPECT_EQ(portal.publisher, "");

    setup::TitleProfile missing;
    // A missing profile file gives empty strings and version 0.0.
    missing.Read(File("missing.pro"));
    EXPECT_EQ(missing.title, "");
    EXPECT_DOUBLE_EQ(missing.Version(), 0.0);

    struct Case {
        const char* suffix;
        const char* middle;
        const char* expected;
    };
    // The expected values show the split: the text before the first '*' goes before the middle and
    // the rest after it, so "a*b*c" gives "ab*c". A suffix without '*' is all prefix.
    const Case cases[] = {
        {"Pre*Post", "", "NamePrePost"},
        {"Pre*Post", " Host", "NamePre HostPost"},
        {"OnlyPrefix", "", "NameOnlyPrefix"},
        {"*Post", "Mid", "NameMidPost"},
        {"a*b*c", "", "Nameab*c"},
        {"", "", "Name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::EffectiveName("Name", setup::SplitSuffix(c.suffix), c.middle), c.expected)
            << c.suffix;
}

TEST_F(SetupScriptTest, SupportFilesInTheSourceRaiseTheDiagnosticBox) {
    // The scripted UI records every box shown while `scoped` is alive, so the diagnostics can be
    // counted.
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    platform::SetDiagnosticsOn(true);
    EXPECT_TRUE(setup::CheckSourceEntry("shader.8bf"));
    EXPECT_TRUE(setup::CheckSourceEntry("Rastra.dl,16"));
    EXPECT_FALSE(setup::CheckSourceEntry("Rastra.dl"));
    EXPECT_FALSE(setup::CheckSourceEntry("UnInstaller"));
    // Only the two entries that name a support file exactly raise a box.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "*** Don't Include Rastra.dl in source ***");
}

}  // namespace
