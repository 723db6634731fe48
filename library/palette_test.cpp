#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include "testdata/temp_folder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/rastra_loader.h"
#include "filter/style_parameters.h"
#include "library/image_palette.h"
#include "library/palette_list.h"
#include "platform/profile_file.h"
#include "platform/test_root.h"
#include "platform/ui_services.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = SHEENOVA_BIN_DIR;
constexpr int kStyleBox = 1702;
constexpr int kTextureBox = 2200;

struct Bgr {
    int b, g, r;
};

// Records the notices, with the bound path as it was when each one arrived.
class RecordingHost : public PaletteHost {
  public:
    void SendNotice(int phase, int controlId) override { Record("send", phase, controlId); }
    void PostNotice(int phase, int controlId) override { Record("post", phase, controlId); }

    std::vector<std::string> log;
    const char* bound = nullptr;

  private:
    void Record(const char* kind, int phase, int controlId) {
        std::ostringstream line;
        line << kind << " " << phase << " " << controlId;
        if (bound) line << " [" << bound << "]";
        log.push_back(line.str());
    }
};

using Log = std::vector<std::string>;

class PaletteTest : public testing::Test {
  protected:
    void SetUp() override {
        styleDir_ = dir_ + "/Style";
        textureDir_ = dir_ + "/Texture";
        settings_ = dir_ + "/Shader.as";
        fs::create_directories(styleDir_);
        fs::create_directories(textureDir_);
    }
    void TearDown() override {
        // Every picture was read through the library: no diagnostic may have been needed.
        EXPECT_TRUE(ui_.shown.empty());
    }

    static void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // A picture of one colour; with alphas, column x gets alphas[x % size].
    static void WritePicture(const std::string& path, int width, int height, Bgr colour,
                             std::vector<int> alphas = {}) {
        IMAGE picture, mask;
        picture.Create(width, height, 24);
        picture.Fill24(colour.r, colour.g, colour.b);
        if (!alphas.empty()) {
            mask.Create(width, height, 8);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    *mask.Pixel(y, x) = static_cast<uint8_t>(alphas[x % alphas.size()]);
        }
        ASSERT_EQ(SavePictureFile(kBin, path, picture, alphas.empty() ? nullptr : &mask, 0, 100), 1) << path;
    }

    static Bgr PixelOf(IMAGE& image, int x, int y) {
        const uint8_t* p = image.Pixel(y, x);
        return {p[0], p[1], p[2]};
    }

    void InitStyle(PaletteList& palette, int maxCount = 51) {
        palette.Init(settings_, styleDir_, "as", "STYLE", 0, maxCount, 0, kStringPaletteInvalid);
        palette.SetHost(&host_, kStyleBox);
    }
    void InitTexture(ImagePalette& palette, int maxCount = 52, int thumbSize = 16) {
        palette.InitImage(settings_, textureDir_, "TEXTURE", record_.PathTexture, 1, maxCount,
                          kStringPaletteNone, kStringPaletteInvalid, thumbSize, kBin);
        palette.SetHost(&host_, kTextureBox);
        palette.SetCommands(kPaletteMenu, kCommandClear, kCommandTop, kCommandUp, kCommandDown,
                            kCommandBottom);
    }
    // A stored texture list: "None", then the given paths.
    void StoreTextureList(const std::vector<std::string>& paths) {
        std::string text = "[TEXTURE]\r\nNumImage=" + std::to_string(paths.size() + 1) + "\r\nPath1=\"\"\r\n";
        for (std::size_t i = 0; i < paths.size(); ++i)
            text += "Path" + std::to_string(i + 2) + "=\"" + paths[i] + "\"\r\n";
        WriteText(settings_, text);
    }
    void SetBound(const std::string& path) { std::strcpy(record_.PathTexture, path.c_str()); }
    std::string Texture(const std::string& name) const { return textureDir_ + "/" + name; }

    static std::vector<std::string> Paths(const PaletteList& palette) {
        std::vector<std::string> paths;
        for (int i = 0; i < palette.Count(); ++i)
            paths.push_back(palette.GetPath(i));
        return paths;
    }

    platform::ScriptedUi ui_;
    platform::ScopedUi scope_{&ui_};
    RecordingHost host_;
    StyleParameters record_;
    TempFolder folder_;
    const std::string dir_ = folder_.Path();
    std::string styleDir_, textureDir_, settings_;
};

TEST_F(PaletteTest, StylePaletteListsItsFolderWhenNoListIsStored) {
    for (const char* name : {"Stone.as", "a.as", "c.txt", "Gold.as", "B.AS", "d.ass", "e"})
        WriteText(styleDir_ + "/" + name, "");
    fs::create_directories(styleDir_ + "/folder.as");

    // No file, no count key, and a stored count of 0 all list the folder; nothing is selected.
    for (const char* stored : {"", "[STYLE]\r\nIndexItem=0\r\n", "[STYLE]\r\nNumItem=0\r\nIndexItem=0\r\n"}) {
        SCOPED_TRACE(stored);
        if (*stored) WriteText(settings_, stored);
        PaletteList palette;
        InitStyle(palette);
        palette.Load(settings_, true);
        // By name, letters in any case, whatever order the file system keeps.
        EXPECT_EQ(Paths(palette),
                  (std::vector<std::string>{styleDir_ + "/a.as", styleDir_ + "/B.AS", styleDir_ + "/Gold.as",
                                            styleDir_ + "/Stone.as"}));
        EXPECT_EQ(palette.State(0), kItemExists);
        EXPECT_EQ(palette.State(3), kItemExists);
        EXPECT_EQ(palette.Current(), -1);
        EXPECT_EQ(palette.ListText(0), "a");
        EXPECT_TRUE(host_.log.empty());
    }

    // The listing stops at the capacity, with the first names.
    PaletteList small;
    InitStyle(small, 2);
    small.Load(settings_, false);
    EXPECT_EQ(Paths(small), (std::vector<std::string>{styleDir_ + "/a.as", styleDir_ + "/B.AS"}));
}

TEST_F(PaletteTest, StylePaletteReadsAStoredListWithStates) {
    const std::string a = styleDir_ + "/Gold.style.as", gone = styleDir_ + "/gone.as";
    WriteText(a, "");
    WriteText(settings_, "[STYLE]\r\nNumItem=3\r\nPath1=\"" + a + "\"\r\nPath2=\"" + gone +
                             "\"\r\nPath3=\"\"\r\nIndexItem=1\r\n");
    PaletteList palette;
    InitStyle(palette);
    palette.Load(settings_, false);
    ASSERT_EQ(palette.Count(), 3);
    EXPECT_EQ(palette.State(0), kItemExists);
    EXPECT_EQ(palette.State(1), kItemMissing);
    EXPECT_EQ(palette.State(2), kItemNone);
    EXPECT_EQ(palette.GetItemText(0), "Gold.style");
    EXPECT_EQ(palette.GetItemText(1), "gone Invalid");
    EXPECT_EQ(palette.ListText(1), "gone Invalid");
    EXPECT_EQ(palette.GetItemText(2), "");
    EXPECT_EQ(palette.GetPath(1), gone);
    EXPECT_EQ(palette.GetFileName(1), "gone.as");
    EXPECT_EQ(palette.GetPath(3), "");
    EXPECT_EQ(palette.GetFileName(-1), "");
    EXPECT_EQ(palette.Current(), 1);
    EXPECT_TRUE(host_.log.empty());

    // Taking the selection raises "none" to the first item and tells the editor.
    WriteText(settings_, "[STYLE]\r\nNumItem=2\r\nPath1=\"" + a + "\"\r\nPath2=\"" + gone + "\"\r\n");
    palette.Load(settings_, true);
    EXPECT_EQ(palette.Current(), 0);
    EXPECT_EQ(host_.log, (Log{"post 3 1702"}));

    // RemoveMissing drops the missing file; a stored index below -1 selects nothing; a stored count
    // beyond the capacity is cut to it.
    palette.RemoveMissing();
    EXPECT_EQ(Paths(palette), (std::vector<std::string>{a}));
    WriteText(settings_, "[STYLE]\r\nNumItem=9\r\nPath1=\"" + a + "\"\r\nIndexItem=-5\r\n");
    PaletteList small;
    InitStyle(small, 2);
    small.Load(settings_, false);
    EXPECT_EQ(small.Count(), 2);
    EXPECT_EQ(small.Current(), -1);
}

TEST_F(PaletteTest, StoredNamesWithoutAFolderAreFilesOfThePalettesFolder) {
    // A shipped theme names its files without knowing where the folders are installed.
    const std::string absolute = dir_ + "/elsewhere.as";
    WriteText(styleDir_ + "/Gold.as", "");
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    WriteText(settings_, "[STYLE]\r\nNumItem=3\r\nPath1=\"Gold.as\"\r\nPath2=\"more/Silver.as\"\r\nPath3=\"" +
                             absolute + "\"\r\n[TEXTURE]\r\nNumImage=2\r\nPath1=\"\"\r\nPath2=\"a.png\"\r\n");
    PaletteList style;
    InitStyle(style);
    style.Load(settings_, false);
    EXPECT_EQ(Paths(style),
              (std::vector<std::string>{styleDir_ + "/Gold.as", styleDir_ + "/more/Silver.as", absolute}));
    EXPECT_EQ(style.State(0), kItemExists);
    EXPECT_EQ(style.State(1), kItemMissing);
    ImagePalette texture;
    InitTexture(texture);
    texture.Load(settings_, true);
    EXPECT_EQ(Paths(texture), (std::vector<std::string>{"", Texture("a.png")}));
    EXPECT_EQ(texture.State(1), kItemExists);
    EXPECT_EQ(PixelOf(*texture.GetThumbnail(1), 8, 8).r, 255);  // built from the picture, not black
}

TEST_F(PaletteTest, StylePaletteAddRefusesSelectsAndGivesUpTheLastItem) {
    PaletteList palette;
    InitStyle(palette, 2);
    palette.Load(settings_, false);  // empty folder
    ASSERT_EQ(palette.Count(), 0);
    EXPECT_FALSE(palette.Add(""));
    EXPECT_FALSE(palette.Add(dir_ + "/x.txt"));
    EXPECT_TRUE(palette.Add(dir_ + "/a.as"));
    EXPECT_FALSE(palette.Add(dir_ + "/A.AS"));  // the same file by the rule for paths: selected again
    EXPECT_TRUE(palette.Add(dir_ + "/b.As"));
    EXPECT_EQ(palette.Current(), 1);
    // Full: the selected last item gives way, and the new one is still announced.
    EXPECT_TRUE(palette.Add(dir_ + "/c.as"));
    EXPECT_EQ(Paths(palette), (std::vector<std::string>{dir_ + "/a.as", dir_ + "/c.as"}));
    EXPECT_EQ(palette.Current(), 1);
    EXPECT_EQ(host_.log, (Log{"post 3 1702", "post 3 1702", "post 3 1702"}));

    // Deleting moves the selection to the item now at its place, or the new last one.
    palette.Select(0, false);
    palette.DeleteCurrent();
    EXPECT_EQ(Paths(palette), (std::vector<std::string>{dir_ + "/c.as"}));
    EXPECT_EQ(palette.Current(), 0);
    palette.DeleteCurrent();
    EXPECT_EQ(palette.Count(), 0);
    EXPECT_EQ(palette.Current(), -1);
}

TEST_F(PaletteTest, SaveWritesTheListAndDeletesTheKeysBeyondIt) {
    WriteText(
        settings_,
        "[SETTING]\r\nCopyRastra=1\r\n[STYLE]\r\nNumItem=4\r\nPath1=\"w\"\r\nPath2=\"x\"\r\nPath3=\"y\"\r\n"
        "Path4=\"z\"\r\nIndexItem=3\r\n");
    PaletteList style;
    InitStyle(style);
    style.SetList({dir_ + "/a.as", dir_ + "/b.as"}, 1);
    EXPECT_TRUE(host_.log.empty());
    ASSERT_TRUE(style.Save(settings_));
    EXPECT_EQ(ReadText(settings_), "[SETTING]\r\nCopyRastra=1\r\n[STYLE]\r\nNumItem=2\r\nPath1=\"" + dir_ +
                                       "/a.as\"\r\nPath2=\"" + dir_ + "/b.as\"\r\nIndexItem=1\r\n");

    // The "None" entry of an image palette is written as an empty quoted value, and the list reads back.
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    ImagePalette texture;
    InitTexture(texture);
    texture.Load(settings_, false);
    ASSERT_EQ(texture.Count(), 2);
    ASSERT_TRUE(texture.Save(settings_));
    EXPECT_NE(ReadText(settings_).find("[TEXTURE]\r\nNumImage=2\r\nPath1=\"\"\r\nPath2=\"" +
                                       Texture("a.png") + "\"\r\n"),
              std::string::npos);
    PaletteList again;
    InitStyle(again);
    again.Load(settings_, false);
    EXPECT_EQ(Paths(again), Paths(style));
    EXPECT_EQ(again.Current(), 1);
}

TEST_F(PaletteTest, ImagePaletteListsPicturesButNotItsThumbnails) {
    for (const char* name : {"a.png", "b.JPG", "c.tiff", "Thumbnai.png", "Thumbnail0.png", "thumbnail12.PNG",
                             "THUMBNAILS.png", "d.bmp"})
        WritePicture(Texture(name), 4, 4, {0, 255, 0});
    WriteText(Texture("notes.txt"), "");

    SetBound("/elsewhere/x.png");
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, true);
    ASSERT_GE(palette.Count(), 1);
    EXPECT_EQ(palette.State(0), kItemNone);
    EXPECT_EQ(palette.GetItemText(0), "None");
    EXPECT_EQ(palette.ListText(0), "0");
    std::vector<std::string> names;
    for (int i = 1; i < palette.Count(); ++i) {
        names.push_back(palette.GetFileName(i));
        EXPECT_EQ(palette.State(i), kItemExists) << i;
        EXPECT_TRUE(fs::exists(palette.CachePath(i))) << i;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Thumbnai.png", "a.png", "b.JPG", "c.tiff"}));
    // Taking the selection selects "None" and clears the bound path.
    EXPECT_EQ(palette.Current(), 0);
    EXPECT_STREQ(record_.PathTexture, "");
    EXPECT_TRUE(host_.log.empty());
}

TEST_F(PaletteTest, ImagePaletteAddGivesUpTheLastItemWhenFull) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        WritePicture(Texture(name), 2, 2, {0, 0, 255});
    StoreTextureList({Texture("a.png"), Texture("b.png")});
    ImagePalette palette;
    InitTexture(palette, 3);
    palette.Load(settings_, false);
    ASSERT_EQ(palette.Count(), 3);
    // The selected last item gives way; the new one is still announced.
    palette.Select(2, false);
    EXPECT_TRUE(palette.Add(Texture("c.png")));
    EXPECT_EQ(Paths(palette), (std::vector<std::string>{"", Texture("a.png"), Texture("c.png")}));
    EXPECT_EQ(palette.Current(), 2);
    EXPECT_EQ(palette.State(2), kItemExists);
    EXPECT_FALSE(palette.Add(Texture("A.png")));  // already listed: selected
    EXPECT_FALSE(palette.Add(""));
    EXPECT_EQ(palette.Current(), 1);
    EXPECT_EQ(host_.log, (Log{"post 3 2200", "post 3 2200"}));
}

TEST_F(PaletteTest, NoneEntryStaysFirstAndMenuCommandsFollowTheirRules) {
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    WritePicture(Texture("b.png"), 2, 2, {0, 255, 0});
    WritePicture(Texture("c.png"), 2, 2, {255, 0, 0});
    StoreTextureList({Texture("a.png"), Texture("b.png"), Texture("c.png")});
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, false);
    ASSERT_EQ(palette.Count(), 4);

    struct Case {
        int current;
        bool top, up, down, bottom;
    };
    for (const Case& c : {Case{-1, false, false, false, false}, Case{0, false, false, false, false},
                          Case{1, false, false, true, true}, Case{2, true, true, true, true},
                          Case{3, true, true, false, false}}) {
        SCOPED_TRACE(c.current);
        palette.Select(c.current, false);
        EXPECT_EQ(palette.CommandEnabled(kCommandTop), c.top);
        EXPECT_EQ(palette.CommandEnabled(kCommandUp), c.up);
        EXPECT_EQ(palette.CommandEnabled(kCommandDown), c.down);
        EXPECT_EQ(palette.CommandEnabled(kCommandBottom), c.bottom);
        EXPECT_TRUE(palette.CommandEnabled(kCommandClear));
    }

    // "None" cannot move, and Top on the first real item does nothing.
    const std::vector<std::string> before = Paths(palette);
    palette.UserSelect(0);
    palette.MoveCurrentTo(3);
    palette.UserSelect(1);
    host_.log.clear();
    palette.RunCommand(kCommandTop);
    palette.MoveCurrentTo(0);
    EXPECT_EQ(Paths(palette), before);
    EXPECT_TRUE(host_.log.empty());

    // Bottom moves the bound item to the end, rebuilding the shifted thumbnails.
    palette.RunCommand(kCommandBottom);
    EXPECT_EQ(Paths(palette),
              (std::vector<std::string>{"", Texture("b.png"), Texture("c.png"), Texture("a.png")}));
    EXPECT_EQ(palette.Current(), 3);
    EXPECT_EQ(PixelOf(*palette.GetThumbnail(3), 8, 8).r, 255);
    EXPECT_EQ(PixelOf(*palette.GetThumbnail(1), 8, 8).g, 255);
    EXPECT_EQ(host_.log, (Log{"send 1 2200"}));

    // Clear keeps "None", clears the bound path and tells the editor.
    host_.log.clear();
    host_.bound = record_.PathTexture;
    palette.RunCommand(kCommandClear);
    EXPECT_EQ(palette.Count(), 1);
    EXPECT_EQ(palette.Current(), 0);
    EXPECT_EQ(host_.log, (Log{"send 1 2200 [" + Texture("a.png") + "]", "post 3 2200 []"}));
    EXPECT_FALSE(palette.CommandEnabled(kCommandClear));

    palette.SetCommands(0, kCommandClear, kCommandTop, kCommandUp, kCommandDown, kCommandBottom);
    EXPECT_FALSE(palette.CommandEnabled(kCommandClear));
}

TEST_F(PaletteTest, DeletingImagesMovesTheBoundPathAndTheCacheFiles) {
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    WritePicture(Texture("b.png"), 2, 2, {0, 255, 0});
    StoreTextureList({Texture("a.png"), Texture("b.png")});
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, true);
    SetBound(Texture("a.png"));
    palette.SyncWithCurrentImage();
    EXPECT_EQ(palette.Current(), 1);

    palette.DeleteCurrent();
    EXPECT_EQ(Paths(palette), (std::vector<std::string>{"", Texture("b.png")}));
    EXPECT_STREQ(record_.PathTexture, Texture("b.png").c_str());
    EXPECT_EQ(palette.Current(), 1);
    // The cache file of index 1 now shows b, so that the next start shows the right picture.
    IMAGE cache;
    ASSERT_EQ(LoadPictureFile(kBin, palette.CachePath(1), cache, nullptr, 0, true), 1);
    EXPECT_EQ(PixelOf(cache, 8, 8).g, 255);
    EXPECT_EQ(PixelOf(cache, 8, 8).r, 0);

    // Deleting the only real item clears the bound path; "None" itself is never deleted.
    palette.DeleteCurrent();
    EXPECT_EQ(palette.Count(), 1);
    EXPECT_STREQ(record_.PathTexture, "");
    EXPECT_EQ(palette.Current(), 0);
    palette.DeleteCurrent();
    EXPECT_EQ(palette.Count(), 1);
    EXPECT_EQ(host_.log, (Log{"post 3 2200", "post 3 2200"}));
}

TEST_F(PaletteTest, AFolderTheUserCannotWriteKeepsItsThumbnailsInTheUsersOwn) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    platform::TestRoot root;
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    StoreTextureList({Texture("a.png")});
    fs::permissions(textureDir_, fs::perms::owner_write, fs::perm_options::remove);
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, true);
    const std::string cache = palette.CachePath(1);
    EXPECT_EQ(cache, root.Path() + "/.local/share/sheenova-shader/thumbnails" +
                         fs::weakly_canonical(textureDir_).string() + "/Thumbnail1.png");
    ASSERT_TRUE(fs::is_regular_file(cache));
    // The next start takes the thumbnail from there instead of reading the picture again.
    IMAGE green;
    green.Create(16, 16, 24);
    green.Fill24(0, 255, 0);
    ASSERT_EQ(SavePictureFile(kBin, cache, green, nullptr, 0, 100), 1);
    ImagePalette again;
    InitTexture(again);
    again.Load(settings_, false);
    EXPECT_EQ(PixelOf(*again.GetThumbnail(1), 8, 8).g, 255);
    fs::permissions(textureDir_, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(PaletteTest, ThumbnailFitsThePictureOverACheckerboard) {
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, false);  // an empty folder: "None" only
    WritePicture(Texture("wide.png"), 8, 4, {10, 20, 30});
    // 4 x 8, columns: opaque, half, clear, clear.
    WritePicture(Texture("tall.png"), 4, 8, {0, 0, 255}, {255, 128, 0, 0});
    ASSERT_TRUE(palette.Add(Texture("wide.png")));
    ASSERT_TRUE(palette.Add(Texture("tall.png")));
    EXPECT_EQ(PixelOf(*palette.GetThumbnail(0), 5, 5).r, 255);  // "None" is white

    // The wide picture fills rows 4..11; the checkerboard with its grey frame shows above and below.
    IMAGE& wide = *palette.GetThumbnail(1);
    for (int y : {4, 11})
        for (int x : {0, 15})
            EXPECT_EQ(PixelOf(wide, x, y).r, 30) << x << "," << y;
    EXPECT_EQ(PixelOf(wide, 0, 0).g, 128);
    EXPECT_EQ(PixelOf(wide, 8, 15).g, 128);
    EXPECT_EQ(PixelOf(wide, 1, 1).g, 192);   // bits 2 of x and y equal
    EXPECT_EQ(PixelOf(wide, 5, 1).g, 255);   // they differ
    EXPECT_EQ(PixelOf(wide, 5, 13).g, 192);  // both set

    // The tall picture fills columns 4..11, blended by its alpha: opaque red, half over the checkerboard,
    // clear leaving it.
    IMAGE& tall = *palette.GetThumbnail(2);
    EXPECT_EQ(PixelOf(tall, 4, 2).r, 255);
    EXPECT_EQ(PixelOf(tall, 4, 2).b, 0);
    EXPECT_EQ(PixelOf(tall, 6, 2).b, 127);  // over 255: 255 - 255 * 128 / 255
    EXPECT_EQ(PixelOf(tall, 6, 4).b, 96);   // over 192: 192 - trunc(192 * 128 / 255)
    EXPECT_EQ(PixelOf(tall, 6, 4).r, 223);  // 192 + trunc(63 * 128 / 255)
    EXPECT_EQ(PixelOf(tall, 9, 2).b, 192);
    EXPECT_EQ(PixelOf(tall, 9, 5).b, 255);
    EXPECT_EQ(PixelOf(tall, 3, 2).b, 192);  // outside the fitted columns

    // The cache file holds the thumbnail.
    IMAGE cache;
    ASSERT_EQ(LoadPictureFile(kBin, palette.CachePath(2), cache, nullptr, 0, true), 1);
    ASSERT_EQ(cache.Width(), 16);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(std::memcmp(cache.Pixel(y, 0), tall.Pixel(y, 0), 48), 0) << y;

    // Loading without taking the selection uses the cache files; one of another size is rebuilt; a
    // missing picture is black and invalid.
    ASSERT_TRUE(palette.Save(settings_));
    IMAGE solid;
    solid.Create(16, 16, 24);
    solid.Fill24(3, 2, 1);
    ASSERT_EQ(SavePictureFile(kBin, palette.CachePath(1), solid, nullptr, 0, 70), 1);
    solid.Create(8, 8, 24);
    ASSERT_EQ(SavePictureFile(kBin, palette.CachePath(2), solid, nullptr, 0, 70), 1);
    ImagePalette again;
    InitTexture(again);
    again.Load(settings_, false);
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(PixelOf(*again.GetThumbnail(1), 7, 7).r, 3);
    EXPECT_EQ(PixelOf(*again.GetThumbnail(2), 6, 4).r, 223);
    EXPECT_EQ(again.State(1), kItemExists);

    fs::remove(Texture("wide.png"));
    again.Load(settings_, false);
    EXPECT_EQ(again.State(1), kItemMissing);
    EXPECT_EQ(again.GetItemText(1), "wide Invalid");
    EXPECT_EQ(PixelOf(*again.GetThumbnail(1), 7, 7).r, 0);
    // A picture that cannot be read is invalid too, in either mode.
    WriteText(Texture("wide.png"), "not a picture");
    again.Load(settings_, true);
    EXPECT_EQ(again.State(1), kItemMissing);
    EXPECT_FALSE(fs::exists(again.CachePath(1)));
}

TEST_F(PaletteTest, NoticesAroundTheUsersChoiceAndTheBoundPath) {
    WritePicture(Texture("a.png"), 2, 2, {0, 0, 255});
    WritePicture(Texture("b.png"), 2, 2, {0, 0, 255});
    StoreTextureList({Texture("a.png")});
    ImagePalette palette;
    InitTexture(palette);
    palette.Load(settings_, false);
    host_.bound = record_.PathTexture;

    // The user's choice: the bound path changes between the two notices.
    palette.UserSelect(1);
    EXPECT_EQ(host_.log, (Log{"send 1 2200 []", "post 3 2200 [" + Texture("a.png") + "]"}));

    // A bare name is resolved in the palette's folder and selected quietly; a new file is added and
    // announced.
    host_.log.clear();
    SetBound("a.png");
    palette.Select(-1, false);
    palette.SyncWithCurrentImage();
    EXPECT_STREQ(record_.PathTexture, Texture("a.png").c_str());
    EXPECT_EQ(palette.Current(), 1);
    EXPECT_TRUE(host_.log.empty());
    SetBound("b.png");
    palette.SyncWithCurrentImage();
    EXPECT_EQ(palette.Current(), 2);
    EXPECT_EQ(palette.GetPath(2), Texture("b.png"));
    EXPECT_EQ(host_.log, (Log{"post 3 2200 [" + Texture("b.png") + "]"}));

    // The style palette announces the user's choice the same way.
    PaletteList style;
    InitStyle(style);
    style.SetList({dir_ + "/a.as"}, -1);
    host_.log.clear();
    host_.bound = nullptr;
    style.UserSelect(0);
    EXPECT_EQ(style.Current(), 0);
    EXPECT_EQ(host_.log, (Log{"send 1 1702", "post 3 1702"}));
}

}  // namespace
