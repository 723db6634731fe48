/*
 * Tests LoadStyleFile and SaveStyleFile on files in a temporary folder, then checks every shipped
 * style file against the profile reader. The Editor client counts refreshes, records the style
 * name it is given and lets a test lock panels, so each test can see which client calls a load
 * made. Loads cover defaults for missing keys, locked panels, long paths, and the difference
 * between a style file and the last-state file, which is recognised by a case-insensitive path
 * match. Saves cover key order, kept foreign keys, refused values, read-only files and links.
 */
#include "library/style_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testdata/temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/profile_file.h"
#include "platform/ui_services.h"

namespace {

// Binary mode keeps each "\r\n" exactly as written.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// name starts as "unchanged" so a test can tell when SetCurrentStyleName was never called; locked
// is indexed by the StylePanel value.
struct Editor : StyleFileClient {
    bool locked[5] = {};
    std::string name = "unchanged";
    int refreshed = 0;
    bool PanelLocked(StylePanel p) const override { return locked[int(p)]; }
    void SetCurrentStyleName(const std::string& n) override { name = n; }
    void Refresh() override { ++refreshed; }
};

class StyleFile : public testing::Test {
  protected:
    TempFolder folder_;
    const std::string dir_ = folder_.Path();
    // Later tests reach this same file as "SHADER.AS"; the match ignoring case still treats it as
    // the last-state file.
    const std::string settings_ = folder_ / "Shader.as";
};

TEST_F(StyleFile, DefaultsFromAFileWithOnlyTheSystemSection) {
    const std::string path = dir_ + "/Gold.as";
    WriteFile(path, "[SYSTEM]\r\nVersion=7\r\n");
    StyleParameters style = DefaultStyleParameters();
    // Non-default values are set first, so the equality check proves that missing keys take their
    // defaults instead of keeping old values.
    style.Height = 3;
    style.Light[2] = 1;
    std::strcpy(style.PathTexture, "/old/texture.png");
    Editor editor;
    ASSERT_TRUE(LoadStyleFile(path, style, settings_, editor));
    StyleParameters expected = DefaultStyleParameters();
    expected.Version = 7;
    // A style file, unlike the last-state file, leaves its own path in PathLoadedStyle.
    std::strcpy(expected.PathLoadedStyle, path.c_str());
    EXPECT_TRUE(style == expected) << "the record also keeps where its values came from";
    EXPECT_EQ(editor.name, "Gold.as");
    EXPECT_EQ(editor.refreshed, 1);
}

TEST_F(StyleFile, ValuesQuotesAndLocks) {
    const std::string path = dir_ + "/Mixed.as";
    // Lower-case section and key names still match; "abc" is not a number and the test expects 0
    // for it; the empty quoted foreground name clears the old path.
    WriteFile(path,
              "[texture]\r\nfilename=\"/pics/wood.png\"\r\nOffX=-20\r\nOffY=abc\r\n"
              "[FOREGROUND]\r\nFilename=\"\"\r\n[LIGHT]\r\nAmbient=55\r\n[MODEL]\r\nHeight=12\r\n");
    StyleParameters style = DefaultStyleParameters();
    std::strcpy(style.PathForeGround, "/old/env.png");
    style.Light[0] = 77;
    Editor editor;
    // With the Lighting panel locked, the LIGHT section is skipped, so Light[0] keeps 77 despite
    // Ambient=55.
    editor.locked[int(StylePanel::Lighting)] = true;
    ASSERT_TRUE(LoadStyleFile(path, style, settings_, editor));
    EXPECT_STREQ(style.PathTexture, "/pics/wood.png");
    EXPECT_EQ(style.TextureOffX, -20);
    EXPECT_EQ(style.TextureOffY, 0);
    EXPECT_STREQ(style.PathForeGround, "");
    EXPECT_EQ(style.Light[0], 77);  // the Lighting panel is locked
    EXPECT_EQ(style.Height, 12);

    // A path longer than the record keeps 254 bytes.
    WriteFile(path, "[TEXTURE]\r\nFilename=\"/" + std::string(300, 'a') + "\"\r\n");
    ASSERT_TRUE(LoadStyleFile(path, style, settings_, editor));
    EXPECT_EQ(std::strlen(style.PathTexture), 254u);
}

TEST_F(StyleFile, MissingFileIsReportedExceptTheSettingsFile) {
    // The scoped scripted UI collects the message instead of showing it, so its text and caption
    // can be checked.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(&ui);
    StyleParameters style = DefaultStyleParameters();
    style.Height = 42;
    Editor editor;
    EXPECT_FALSE(LoadStyleFile(dir_ + "/none.as", style, settings_, editor));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Could not find the file.  \n" + dir_ + "/none.as ");
    EXPECT_EQ(ui.shown[0].caption, "Sheenova-Shader");
    // A reported missing file returns false before anything is read, so the record keeps 42.
    EXPECT_EQ(style.Height, 42);

    // The settings file may be missing: every key takes its default and the name stays.
    std::strcpy(style.PathLoadedStyle, "/styles/Stone.as");
    // The path differs from settings_ only in case, so it counts as the last-state file: no
    // message, defaults for every key, and neither the client's name nor PathLoadedStyle changes.
    EXPECT_TRUE(LoadStyleFile(dir_ + "/SHADER.AS", style, settings_, editor));
    EXPECT_EQ(style.Height, 100);
    EXPECT_EQ(editor.name, "unchanged");
    EXPECT_STREQ(style.PathLoadedStyle, "/styles/Stone.as");
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(StyleFile, SaveWritesEveryKeyInOrderAndKeepsOtherKeys) {
    const std::string fresh = dir_ + "/New.as";
    ASSERT_TRUE(SaveStyleFile(fresh, DefaultStyleParameters()));
    const std::string text = ReadFile(fresh);
    EXPECT_EQ(text.rfind("[SYSTEM]\r\nVersion=1\r\n[MODEL]\r\nLength=100\r\nHeight=100\r\n", 0), 0u);
    EXPECT_NE(text.find("[TEXTURE]\r\nFilename=\"\"\r\nScale=50\r\n"), std::string::npos);
    EXPECT_NE(text.find("[LIGHT]\r\nAmbient=10\r\nLight1=10\r\nAngleH1=45\r\n"), std::string::npos);
    // "ShadowDif=1\r\n" is 13 bytes, so this checks that it is the last key of a fresh file.
    EXPECT_EQ(text.substr(text.size() - 13), "ShadowDif=1\r\n");

    // An existing last-state file: Height=5 is replaced where it stands, Length is added after the
    // kept Lock line, and the SETTING and WINDOW keys stay.
    WriteFile(settings_,
              "[SETTING]\r\nSizeStandard=2\r\n[MODEL]\r\nLock=1\r\nHeight=5\r\n[WINDOW]\r\nPosX=10\r\n");
    StyleParameters style = DefaultStyleParameters();
    style.Height = 64;
    style.TextureOffX = -20;
    ASSERT_TRUE(SaveStyleFile(settings_, style));
    const std::string saved = ReadFile(settings_);
    EXPECT_EQ(
        saved.rfind("[SETTING]\r\nSizeStandard=2\r\n[MODEL]\r\nLock=1\r\nHeight=64\r\nLength=100\r\n", 0),
        0u);
    EXPECT_NE(saved.find("[WINDOW]\r\nPosX=10\r\n"), std::string::npos);

    StyleParameters back = DefaultStyleParameters();
    Editor editor;
    ASSERT_TRUE(LoadStyleFile(settings_, back, settings_, editor));
    EXPECT_TRUE(back == style);
    // The folder does not exist, so no temporary file can be made there and the save fails.
    EXPECT_FALSE(SaveStyleFile(dir_ + "/missing/folder.as", style));
}

TEST_F(StyleFile, APathBrokenOverLinesIsNotWritten) {
    const std::string path = dir_ + "/Broken.as";
    StyleParameters style = DefaultStyleParameters();
    // The line breaks would start a new section; that key is skipped and the save reports false,
    // but the file is still written with the other keys.
    std::strcpy(style.PathTexture, "/tmp/x\n[SETTING]\nEraseOutside=1\nx.png");
    EXPECT_FALSE(SaveStyleFile(path, style));
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("[SETTING]"), std::string::npos);
    EXPECT_NE(text.find("[TEXTURE]\r\nScale=50\r\n"), std::string::npos);  // the other keys are there
}

TEST_F(StyleFile, AReadOnlyStyleIsKeptAndALinkedOneIsSavedThroughItsLink) {
    StyleParameters style = DefaultStyleParameters();
    style.Height = 42;
    // The user marked the style read-only: saving over it is refused and the file stays as it was.
    const std::string kept = dir_ + "/Kept.as";
    WriteFile(kept, "[MODEL]\r\nHeight=7\r\n");
    // Mode 0444 removes every write bit; the save refuses it even for the superuser and leaves the
    // bytes unchanged.
    ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
    EXPECT_FALSE(SaveStyleFile(kept, style));
    EXPECT_EQ(ReadFile(kept), "[MODEL]\r\nHeight=7\r\n");

    // A style reached through a link: the file it leads to is saved and the link stays a link.
    ASSERT_EQ(mkdir((dir_ + "/shared").c_str(), 0755), 0);
    const std::string target = dir_ + "/shared/Gold.as", link = dir_ + "/Gold.as";
    WriteFile(target, "[MODEL]\r\nHeight=7\r\n");
    // The relative link target is resolved against the link's own folder; the new contents replace
    // the target, so lstat still finds a link.
    ASSERT_EQ(symlink("shared/Gold.as", link.c_str()), 0);
    EXPECT_TRUE(SaveStyleFile(link, style));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(ReadFile(target).find("Height=42\r\n"), std::string::npos);
}

TEST(ShippedStyles, EveryKeyReadsAsItIsWritten) {
    // The shipped styles are a one-line ";" description, then plain "[SECTION]" and "Key=value" lines:
    // whatever the profile rules add for files written elsewhere, each of their values must read exactly
    // as it stands in the file.
    const std::string folder = std::string(SHEENOVA_TESTDATA_DIR) + "/../data/Style";
    int files = 0, keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        const std::string path = entry.path().string();
        if (path.ends_with(".as")) {
            EXPECT_TRUE(ReadFile(path).starts_with("; ")) << path << " has no description line";
        }
        std::istringstream in(ReadFile(path));
        platform::ProfileDocument doc;
        ASSERT_TRUE(doc.Load(path));
        std::string line, section;
        while (std::getline(in, line)) {
            // Every line must end in "\r"; getline leaves it in, and it is dropped before parsing.
            ASSERT_TRUE(line.ends_with('\r')) << path;
            line.pop_back();
            if (line.starts_with(';')) {
                // After the first line, tellg is that line's length plus the "\r\n", so a comment
                // passes only when it is the first line.
                EXPECT_EQ(in.tellg(), std::streampos(line.size() + 2))
                    << path << ": a comment past the first line";
                continue;
            }
            if (line.starts_with('[')) {
                // The section name is taken between the first and last characters, which assumes
                // the line ends with "]".
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const std::size_t eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << path << ": " << line;
            std::string value = line.substr(eq + 1);
            // Surrounding quotes are removed, since the reader returns the value without them.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // "<missing>" as the fallback makes an absent key fail the comparison.
            EXPECT_EQ(doc.GetString(section, line.substr(0, eq), "<missing>"), value) << path << ": " << line;
            ++keys;
        }
    }
    // Minimum counts keep an empty or wrong folder from passing with nothing checked.
    EXPECT_GE(files, 36);
    EXPECT_GT(keys, files * 40);
}

}  // namespace
