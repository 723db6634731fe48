/*
 * Tests ReadSettings, WriteSettings and WriteStartingStyle against a last-state file in a
 * temporary folder: the defaults when the file is absent, the exact text of some sections, and the
 * round trip of the style record, the editor state and a palette list. The style values come back
 * only when ReadSettings is followed by LoadStyleFile on the same file, given as both path and
 * settings file. Lock flags depend on the record's SaveLock, which is written and read along with
 * them.
 */
#include "library/settings.h"

#include <gtest/gtest.h>

#include "testdata/temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/palette_list.h"
#include "library/style_file.h"

namespace {

class Settings : public testing::Test {
  protected:
    TempFolder folder_;
    // These members are built in declaration order, so folder_ must stay above them for Path() and
    // the join to have a folder to name.
    const std::string dir_ = folder_.Path();
    const std::string file_ = folder_ / "Shader.as";
};

TEST_F(Settings, MissingFileGivesDefaults) {
    StyleParameters style = DefaultStyleParameters();
    // FixSize and PosX start at non-defaults so the checks show that ReadSettings overwrites them
    // when the file is missing, rather than keeping them.
    style.FixSize = 5;
    EditorSettings s;
    s.PosX = 99;
    // With no file, the given picture folder fills both the record's PathDefault and the editor's
    // PathUser.
    ReadSettings(file_, "/home/me/Pictures", style, s);
    EXPECT_EQ(style.FixSize, 1000);
    EXPECT_STREQ(style.PathDefault, "/home/me/Pictures");
    EXPECT_EQ(s.PathUser, "/home/me/Pictures");
    EXPECT_EQ(s.MotionDevide, 3);
    EXPECT_EQ(s.Channel, 2);
    EXPECT_EQ(s.PosX, -1);
}

TEST_F(Settings, RoundTripAndLocksOnlyWhenKept) {
    StyleParameters style = DefaultStyleParameters();
    style.ModeSize = 2;
    style.FixSize = -300;
    // SaveLock set to 1 is what makes the lock flags written and read back below.
    style.SaveLock = 1;
    style.Height = 33;
    std::strcpy(style.PathDefault, "/work folder");
    EditorSettings s;
    s.Lock[4] = 1;
    s.Channel = 7;
    s.PathUserTexture = "/textures";
    s.PosX = 120;
    s.MotionDevide = 5;
    ASSERT_TRUE(WriteSettings(file_, style, s));
    const std::string text = ReadFile(file_);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // these lines.
    EXPECT_EQ(
        text.rfind("[SETTING]\r\nSizeStandard=2\r\nSizeFixedStandard=-300\r\nTextureLocateCanvas=0\r\n", 0),
        0u);
    EXPECT_NE(
        text.find(
            "PathDefault=\"/work folder\"\r\n[BACKUP]\r\nBackupMode=1\r\nRestoreWork=1\r\n[MODEL]\r\nLock=0"),
        std::string::npos);
    EXPECT_NE(text.find("[LIGHT]\r\nLock=1\r\nChannel=7\r\nAmbient=10"), std::string::npos);

    StyleParameters back = DefaultStyleParameters();
    EditorSettings r;
    ReadSettings(file_, "/pictures", back, r);
    StyleFileClient none;
    // Passing file_ as both path and settings file loads it as the last-state file, so
    // PathLoadedStyle is left alone; the default client locks nothing.
    ASSERT_TRUE(LoadStyleFile(file_, back, file_, none));
    // The whole record is compared, so the SETTING values read by ReadSettings and the style keys
    // read by LoadStyleFile together must restore every field.
    EXPECT_TRUE(back == style);
    EXPECT_EQ(r.Lock[4], 1);
    EXPECT_EQ(r.Channel, 7);
    EXPECT_EQ(r.PathUserTexture, "/textures");
    EXPECT_EQ(r.PosX, 120);
    EXPECT_EQ(r.MotionDevide, 5);

    // Without the lock state kept, locks are neither written nor read.
    style.SaveLock = 0;
    // Removing the file makes the search below see only what this write produced.
    std::remove(file_.c_str());
    ASSERT_TRUE(WriteSettings(file_, style, s));
    EXPECT_EQ(ReadFile(file_).find("Lock="), std::string::npos);
    // A hand-written file whose SaveLockStatus is 0 but which still holds a LIGHT lock; reading
    // must leave Lock[4], the Lighting panel's flag, at 0.
    std::ofstream(file_, std::ios::binary) << "[SETTING]\r\nSaveLockStatus=0\r\n[LIGHT]\r\nLock=1\r\n";
    EditorSettings r2;
    ReadSettings(file_, "/pictures", back, r2);
    EXPECT_EQ(r2.Lock[4], 0);
}

}  // namespace

namespace {

TEST_F(Settings, PaletteListsTravelWithTheSettings) {
    const std::string styles = dir_ + "/Style";
    // The two style files are created on disk before they are added to the list.
    std::system(("mkdir -p '" + styles + "' && touch '" + styles + "/A.as' '" + styles + "/B.as'").c_str());
    PaletteList palette;
    palette.Init(file_, styles, "as", "STYLE", 0, 51, 0, kStringPaletteInvalid);
    // B is added before A so the read-back order shows that the list keeps its order rather than
    // sorting.
    palette.Add(styles + "/B.as");
    palette.Add(styles + "/A.as");
    StyleParameters style = DefaultStyleParameters();
    EditorSettings s;
    // The palette lists go as three slots; only the first is filled here.
    ASSERT_TRUE(WriteSettings(file_, style, s, {&palette, nullptr, nullptr}));

    PaletteList back;
    back.Init(file_, styles, "as", "STYLE", 0, 51, 0, kStringPaletteInvalid);
    EditorSettings r;
    ReadSettings(file_, "/pictures", style, r, {&back, nullptr, nullptr});
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetPath(0), styles + "/B.as");
    EXPECT_EQ(back.GetPath(1), styles + "/A.as");
    // The palette keys sit between the settings and the editor's state.
    const std::string text = ReadFile(file_);
    EXPECT_LT(text.find("RestoreWork="), text.find("[STYLE]\r\nNumItem=2\r\n"));
    EXPECT_LT(text.find("[STYLE]"), text.find("[FILE]"));
}

}  // namespace

namespace {

// What a program leaves for the editor to start from: the style, and its file named whole.
TEST_F(Settings, AStartingStyleNamesItsFileWholeAndKeepsTheOtherKeys) {
    // The file starts with a WINDOW key, to show that writing the starting style keeps keys
    // outside the style.
    std::ofstream(file_, std::ios::binary) << "[WINDOW]\r\nPosX=40\r\n";
    StyleParameters style = DefaultStyleParameters();
    style.Height = 12;
    // The relative name "Mine.as" should come back as a path joined to this folder.
    const std::string here = std::filesystem::current_path().string();
    ASSERT_TRUE(WriteStartingStyle(file_, style, "Mine.as", false));
    StyleParameters back = DefaultStyleParameters();
    EditorSettings r;
    ReadSettings(file_, "/pictures", back, r);
    StyleFileClient none;
    ASSERT_TRUE(LoadStyleFile(file_, back, file_, none));
    EXPECT_EQ(back.Height, 12);
    EXPECT_STREQ(back.PathLoadedStyle, (here + "/Mine.as").c_str()) << "relative to the current folder";
    EXPECT_EQ(r.PosX, 40);
    // The written CurrentStyle key is empty.
    EXPECT_NE(ReadFile(file_).find("CurrentStyle=\"\""), std::string::npos)
        << "changed values choose nothing";
}

}  // namespace
