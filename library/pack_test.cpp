/*
 * Tests the backup pack from sizes to restored files: gathering a backup into a PackBuilder,
 * writing it, opening it with PackReader and restoring it with RestorePack. The fixture makes
 * style, texture and foreground folders, three styles and the palettes listing their pictures.
 * Most tests gather, write a pack into the temporary folder, reopen it and check the restored
 * files through ProfileDocument. Clash answers come from lambdas that count how often they are
 * asked, while Never fails the test if a restore asks at all. The last tests build headers byte by
 * byte to check that damaged packs are refused and that every field lies at its offset.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "library/image_palette.h"
#include "library/pack_backup.h"
#include "library/pack_file.h"
#include "library/pack_restore.h"
#include "platform/profile_file.h"
#include "testdata/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each case follows the truncating rule: 1234567 is 1.234567 M and shows as "1.2M", 1999 gives
// "1.9K" rather than rounding up to "2K", and 2000000 drops its zero decimal to "2M".
TEST(PackSize, ScalesByDecimalUnitsWithOneTruncatedDecimal) {
    // 3e9 and 1.5e12 are doubles converted to int64_t by the pair; both are whole numbers, so
    // nothing is lost.
    const std::pair<int64_t, const char*> cases[] = {
        {999, "999 "},  {1000, "1K"}, {1234567, "1.2M"}, {2000000, "2M"},
        {1999, "1.9K"}, {0, "0 "},    {3e9, "3G"},       {1.5e12, "1.5T"},
    };
    // Streaming `bytes` puts the failing input into the message.
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FormatPackSize(bytes), text) << bytes;
}

// A module's folders and a work folder with two styles sharing one texture, a third with its own
// pictures, and the palettes listing them.
struct PackFixture : testing::Test {
    TempFolder temp;
    std::string style = temp / "Style", texture = temp / "Texture", foreground = temp / "Foreground",
                work = temp / "work", restoreTo = temp / "restored";
    PaletteList styles;
    ImagePalette textures, environments;
    // Zeroed 256-byte buffers handed to InitImage for the two image palettes.
    char boundTexture[256] = {}, boundEnvironment[256] = {};
    // The source bytes of Granite.png, compared with the restored copy byte for byte.
    std::string granite;

    void SetUp() override {
        for (const std::string& f : {style, texture, foreground, work, restoreTo})
            fs::create_directories(f);
        // Real pictures, so that the image palettes take them; Granite is more than one copy piece.
        fs::copy(SHEENOVA_BIN_DIR "/Texture/Granite.png", texture + "/Granite.png");
        fs::copy(SHEENOVA_BIN_DIR "/Texture/Wood.png", texture + "/Wood.png");
        fs::copy(SHEENOVA_BIN_DIR "/Foreground/Sky.png", foreground + "/Sky.png");
        granite = ReadFile(texture + "/Granite.png");
        // More than 65536 bytes (kPackCopyPiece), so copying this entry takes more than one piece.
        ASSERT_GT(granite.size(), 65536u);
        // A names its texture by a full path and has no foreground.
        WriteStyle("A.as", texture + "/Granite.png", "");
        WriteStyle("B.as", "Granite.png", foreground + "/Sky.png");  // a bare name, found in the folder
        // C names no pictures, so it adds only itself to a pack.
        WriteStyle("C.as", "", "");
        styles.Init(temp / "Shader.as", style, "as", "STYLE", 0, 51, 0, 552);
        // The selection 1 is B.as, which is why the current-style scope packs B.as alone.
        styles.SetList({style + "/A.as", style + "/B.as", style + "/C.as"}, 1);
        textures.InitImage(temp / "Shader.as", texture, "TEXTURE", boundTexture, 1, 52, 551, 552, 16,
                           SHEENOVA_BIN_DIR);
        // The empty first item is the palette's "None" entry, counted in the restored theme's
        // NumImage.
        textures.SetList({"", texture + "/Granite.png", texture + "/Wood.png"}, 0);
        environments.InitImage(temp / "Shader.as", foreground, "FOREGROUND", boundEnvironment, 1, 52, 551,
                               552, 16, SHEENOVA_BIN_DIR);
        environments.SetList({"", foreground + "/Sky.png"}, 0);
    }
    // Lines end in CRLF, and the two Filename values are quoted, as RestorePack repoints them and
    // SameIgnoringQuoted skips them.
    void WriteStyle(const std::string& name, const std::string& texturePath, const std::string& environment) {
        WriteFile(style + "/" + name, "[MODEL]\r\nHeight=50\r\n[TEXTURE]\r\nFilename=\"" + texturePath +
                                          "\"\r\n[FOREGROUND]\r\nFilename=\"" + environment + "\"\r\n");
    }
    BackupSources Sources() { return {styles, textures, environments, style, texture, foreground, work}; }
    // Stored names in entry order, so a whole pack's layout can be compared at once.
    std::vector<std::string> Names(const PackBuilder& b) {
        std::vector<std::string> names;
        for (const PackEntry& e : b.entries)
            names.push_back(e.storedName);
        return names;
    }
    // AskClash for restores that must meet no clash; ADD_FAILURE records the failure without
    // stopping, and the default answer is Skip.
    static ClashAnswer Never(const std::string&, const std::string&) {
        ADD_FAILURE() << "asked";
        return {};
    }
};

// One builder is reused for three scopes; the exact name lists show that each GatherBackup starts
// over instead of appending. Granite.png, used by both A and B, is packed once, and the theme,
// named after Summer.asz, comes last.
TEST_F(PackFixture, EachScopePacksItsStylesTheirPicturesOnceAndTheThemeLast) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupCurrentStyle, Sources(), temp / "Summer.asz", b));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"B.as", "Granite.png", "Sky.png", "Summer.ass"}));
    // Only style entries count: the current-style scope packs one.
    EXPECT_EQ(b.styles, 1);
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "Summer.asz", b));
    EXPECT_EQ(Names(b),
              (std::vector<std::string>{"A.as", "Granite.png", "B.as", "Sky.png", "C.as", "Summer.ass"}));
    EXPECT_EQ(b.styles, 3);
    ASSERT_TRUE(GatherBackup(kBackupComplete, Sources(), temp / "Summer.asz", b));
    // The complete scope adds Wood.png, listed by the texture palette but used by no style: 6 + 1
    // = 7.
    EXPECT_EQ(Names(b).size(), 7u) << "Wood.png from the texture palette too";
    int64_t sum = 0;
    for (const PackEntry& e : b.entries)
        sum += e.size;
    // The header's total must be the sum of the sizes, which PackReader::Open checks.
    EXPECT_EQ(b.total, sum);
    // The summary names the pack and its size.
    const std::vector<std::string> lines = BackupSummary(kBackupComplete, b);
    EXPECT_EQ(lines[0], "Back up file name : Summer.asz");
    // The last summary line is the seventh entry, the theme, followed by its size in parentheses.
    EXPECT_EQ(lines.back().rfind("7. Summer.ass (", 0), 0u);
}

// A's texture path names the texture folder; once the file is gone from there, it is found by its
// file name in the work folder.
TEST_F(PackFixture, AMovedTextureIsFoundInTheWorkFolderAndAMissingOneIsAnError) {
    fs::rename(texture + "/Granite.png", work + "/Granite.png");
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    // Entry 1 is Granite.png, the first picture after A.as.
    EXPECT_EQ(b.entries[1].sourcePath, work + "/Granite.png");
    fs::remove(work + "/Granite.png");
    // With the picture in neither folder, gathering fails and the error line starts with the
    // not-found message.
    EXPECT_FALSE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    ASSERT_FALSE(b.errors.empty());
    EXPECT_EQ(b.errors[0].rfind("File not found.", 0), 0u);
    EXPECT_EQ(BackupSummary(kBackupAllStyles, b)[0], "*** Error ***");
}

TEST_F(PackFixture, ARestoredPackPointsItsStylesAndThemeAtTheCopiesAndASecondRestoreDoesNothing) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "Summer.asz", b));
    ASSERT_TRUE(b.Write(temp / "Summer.asz"));
    // The data follows the 133144-byte header with nothing between, so the file is exactly header
    // plus total.
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(temp / "Summer.asz")), kPackHeaderSize + b.total);

    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "Summer.asz"));
    RestoreResult r = RestorePack(pack, restoreTo, Never);
    ASSERT_TRUE(r.ok);
    // All six entries are copied, the theme included, into the empty folder.
    EXPECT_EQ(r.written, 6);
    EXPECT_EQ(r.themePath, restoreTo + "/Summer.ass");
    EXPECT_EQ(ReadFile(restoreTo + "/Granite.png"), granite);
    platform::ProfileDocument b2;
    b2.Load(restoreTo + "/B.as");
    // B's bare "Granite.png" becomes the full path of the restored copy.
    EXPECT_EQ(b2.GetString("TEXTURE", "Filename", ""), restoreTo + "/Granite.png");
    EXPECT_EQ(b2.GetString("FOREGROUND", "Filename", ""), restoreTo + "/Sky.png");
    platform::ProfileDocument theme;
    theme.Load(r.themePath);
    EXPECT_EQ(theme.GetInt("STYLE", "NumItem", 0), 3);
    // Path2 is the second style item, B.as.
    EXPECT_EQ(theme.GetString("STYLE", "Path2", ""), restoreTo + "/B.as");
    EXPECT_EQ(theme.GetInt("TEXTURE", "NumImage", 0), 2) << "None and Granite; Wood is not in the pack";

    // The same pack again: everything is there already, nothing is copied and nothing asked.
    r = RestorePack(pack, restoreTo, Never);
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(r.ok);

    // The palettes follow the restored theme.
    ReloadPalettesFromTheme(restoreTo + "/Summer.ass", textures, environments, styles);
    EXPECT_EQ(styles.GetPath(0), restoreTo + "/A.as");
    EXPECT_EQ(textures.Count(), 2);
}

TEST_F(PackFixture, ARenamedPictureIsWhatTheRestoredStylesUse) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    WriteFile(restoreTo + "/Granite.png", "mine");
    WriteFile(restoreTo + "/Taken.png", "taken too");
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    // "Taken.jpg" becomes "Taken.png", which exists, so the question comes again; "" leaves
    // RenamedFile nothing, so again; "/somewhere/Granite2.jpg" becomes the free "Granite2.png".
    std::vector<std::string> typed = {"Taken.jpg", "", "/somewhere/Granite2.jpg"};
    std::size_t asked = 0;
    RestoreResult r = RestorePack(pack, restoreTo, [&](const std::string& name, const std::string& kind) {
        EXPECT_EQ(name, "Granite.png");
        EXPECT_EQ(kind, "Image");
        return ClashAnswer{Clash::Rename, typed[asked++]};
    });
    EXPECT_EQ(asked, 3u) << "a taken name and an empty one ask again";
    // The user's own Granite.png is left untouched.
    EXPECT_EQ(ReadFile(restoreTo + "/Granite.png"), "mine");
    EXPECT_EQ(ReadFile(restoreTo + "/Granite2.png"), granite);
    platform::ProfileDocument a, bStyle;
    a.Load(restoreTo + "/A.as");
    bStyle.Load(restoreTo + "/B.as");
    // A named the picture by full path and B by bare name; Repointed compares only the file name
    // part with the renamed stored name, so both end at Granite2.png.
    EXPECT_EQ(a.GetString("TEXTURE", "Filename", ""), restoreTo + "/Granite2.png");
    EXPECT_EQ(bStyle.GetString("TEXTURE", "Filename", ""), restoreTo + "/Granite2.png");
}

// A.as, Granite.png and Sky.png are made to differ; B.as, C.as and the theme are written without a
// question.
TEST_F(PackFixture, OverwriteAllAndAbortStickForTheRestOfTheRestore) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    for (const char* name : {"A.as", "Granite.png", "Sky.png"})
        WriteFile(restoreTo + "/" + name, "old");
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    int asked = 0;
    RestorePack(pack, restoreTo, [&](const std::string&, const std::string&) {
        ++asked;
        return ClashAnswer{Clash::Abort, ""};
    });
    // Abort at A.as sticks: Granite.png and Sky.png are skipped without being asked.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(restoreTo + "/Sky.png"), "old");
    asked = 0;
    RestorePack(pack, restoreTo, [&](const std::string&, const std::string&) {
        ++asked;
        return ClashAnswer{Clash::OverwriteAll, ""};
    });
    // OverwriteAll at A.as sticks too: the two later clashes are overwritten without a question.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(restoreTo + "/Sky.png"), ReadFile(foreground + "/Sky.png"));
}

TEST_F(PackFixture, PicturesSharingAFileNameArePackedAndRestoredAsTwoFiles) {
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "b");
    WriteFile(temp / "a/T.png", "picture a");
    WriteFile(temp / "b/T.png", "picture b");
    WriteStyle("A.as", temp / "a/T.png", "");
    WriteStyle("B.as", temp / "b/T.png", "");
    // C uses both pictures again; they map to the entries already made, with no third name.
    WriteStyle("C.as", temp / "b/T.png", temp / "a/T.png");  // each picture used again
    textures.SetList({"", temp / "a/T.png", temp / "b/T.png"}, 0);
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupComplete, Sources(), temp / "p.asz", b));
    // The second T.png gets "-2" before its extension, and Sky.png comes from the environment
    // palette of the complete scope.
    EXPECT_EQ(Names(b),
              (std::vector<std::string>{"A.as", "T.png", "B.as", "T-2.png", "C.as", "Sky.png", "p.ass"}));
    ASSERT_TRUE(b.Write(temp / "p.asz"));

    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    const RestoreResult r = RestorePack(pack, restoreTo, Never);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 7);
    EXPECT_EQ(ReadFile(restoreTo + "/T.png"), "picture a");
    EXPECT_EQ(ReadFile(restoreTo + "/T-2.png"), "picture b");
    // Repointed keeps only the file name part of each packed path, so these expectations hold only
    // if the packed styles already name T-2.png for the second picture.
    const std::pair<const char*, std::pair<std::string, std::string>> uses[] = {
        {"A.as", {restoreTo + "/T.png", ""}},
        {"B.as", {restoreTo + "/T-2.png", ""}},
        {"C.as", {restoreTo + "/T-2.png", restoreTo + "/T.png"}},
    };
    for (const auto& [name, pictures] : uses) {
        platform::ProfileDocument doc;
        doc.Load(restoreTo + "/" + name);
        EXPECT_EQ(doc.GetString("TEXTURE", "Filename", ""), pictures.first) << name;
        EXPECT_EQ(doc.GetString("FOREGROUND", "Filename", ""), pictures.second) << name;
    }
    platform::ProfileDocument theme;
    theme.Load(r.themePath);
    // Path1 is the empty None item; Path2 and Path3 are the two pictures in list order.
    EXPECT_EQ(theme.GetString("TEXTURE", "Path2", ""), restoreTo + "/T.png");
    EXPECT_EQ(theme.GetString("TEXTURE", "Path3", ""), restoreTo + "/T-2.png");
}

// A file found to be the same is left out of the restored list, so the repointing pass never
// touches it.
TEST_F(PackFixture, TheUsersOwnStylesAreNeverRepointed) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    // The user's B.as differs only in its quoted paths: it counts as the same and stays as it is, also
    // when the picture it names is restored under another name.
    const std::string mine =
        "[MODEL]\r\nHeight=50\r\n[TEXTURE]\r\nFilename=\"/home/u/Granite.png\"\r\n"
        "[FOREGROUND]\r\nFilename=\"/home/u/Sky.png\"\r\n";
    WriteFile(restoreTo + "/B.as", mine);
    WriteFile(restoreTo + "/Granite.png", "mine");
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    const RestoreResult r = RestorePack(pack, restoreTo, [](const std::string&, const std::string&) {
        return ClashAnswer{Clash::Rename, "Granite2"};
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ReadFile(restoreTo + "/B.as"), mine);
    platform::ProfileDocument a;
    a.Load(restoreTo + "/A.as");
    // A.as did not exist, so it is restored and repointed at the renamed copy.
    EXPECT_EQ(a.GetString("TEXTURE", "Filename", ""), restoreTo + "/Granite2.png") << "the restored one is";
}

TEST_F(PackFixture, RestoredFilesTakeTheUmaskAndAFolderIsNeeded) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    // With umask 077 the new-file mode is 0666 & ~077 = 0600, owner read and write only; the old
    // mask is put back right after the restore so later tests are unaffected.
    const mode_t previous = umask(077);
    const RestoreResult r = RestorePack(pack, restoreTo, Never);
    umask(previous);
    ASSERT_TRUE(r.ok);
    for (const char* name : {"A.as", "Granite.png", "p.ass"})
        EXPECT_EQ(fs::status(restoreTo + "/" + name).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
    // An empty folder is refused before anything is written.
    const RestoreResult nowhere = RestorePack(pack, "", Never);
    EXPECT_FALSE(nowhere.ok);
    EXPECT_EQ(nowhere.written, 0);
}

TEST_F(PackFixture, TheThemeIsMadeInMemoryNotInTheStyleFolder) {
    WriteFile(style + "/temp.ass", "[STYLE]\r\nNumItem=1\r\nPath1=\"/elsewhere/Old.as\"\r\n");
    // The style folder is made read-only, so gathering must not write a theme file there.
    fs::permissions(style, fs::perms::owner_read | fs::perms::owner_exec);  // a packaged installation
    PackBuilder b;
    const bool gathered = GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b);
    // Permissions are put back before the assertion, so a failure still leaves the folder
    // writable.
    fs::permissions(style, fs::perms::owner_all);
    ASSERT_TRUE(gathered) << (b.errors.empty() ? "" : b.errors[0]);
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "p.asz"));
    ASSERT_TRUE(RestorePack(pack, restoreTo, Never).ok);
    platform::ProfileDocument theme;
    theme.Load(restoreTo + "/p.ass");
    // The theme lists the three palette styles, not the one in temp.ass, and temp.ass stays as it
    // was.
    EXPECT_EQ(theme.GetInt("STYLE", "NumItem", 0), 3);
    EXPECT_EQ(ReadFile(style + "/temp.ass"), "[STYLE]\r\nNumItem=1\r\nPath1=\"/elsewhere/Old.as\"\r\n");
}

TEST_F(PackFixture, APackIsWrittenThroughATemporaryFileOfItsOwn) {
    PackBuilder b;
    ASSERT_TRUE(GatherBackup(kBackupAllStyles, Sources(), temp / "p.asz", b));
    // A file with the ".part" name must survive the write unchanged.
    WriteFile(temp / "p.asz.part", "another run's");  // the name an older writer used
    ASSERT_TRUE(b.Write(temp / "p.asz"));
    EXPECT_EQ(ReadFile(temp / "p.asz.part"), "another run's");
    PackReader pack;
    EXPECT_TRUE(pack.Open(temp / "p.asz"));
    // After the write, no other ".part" file is left in the folder.
    for (const auto& e : fs::directory_iterator(temp.Path()))
        EXPECT_TRUE(e.path().extension() != ".part" || e.path() == temp / "p.asz.part")
            << e.path() << ": no temporary file stays";
}

// A good pack of two files, then damaged in one way each.
TEST_F(PackFixture, BrokenAndHostilePacksAreRefusedBeforeAnythingIsWritten) {
    // Sizes 5 and 3 split "hellothe" into "hello" and "the", and their sum 8 is the total.
    const std::vector<PackEntry> entries = {{"/x/A.as", "A.as", 5}, {"/x/t.ass", "t.ass", 3}};
    const std::string data = "hellothe";
    auto make = [&](int styles, std::vector<PackEntry> e, int64_t total, const std::string& body) {
        return PackHeaderBytes(styles, e, total) + body;
    };
    auto named = [&](const std::string& name) {
        std::vector<PackEntry> e = entries;
        e[0].storedName = name;
        return e;
    };
    auto sized = [&](int64_t size) {
        std::vector<PackEntry> e = entries;
        e[0].size = size;
        return e;
    };
    // The magic is matched without regard to case, so "SHADER1" is accepted.
    std::string upper = make(1, entries, 8, data);
    upper.replace(0, 7, "SHADER1");
    std::string wrong = make(1, entries, 8, data);
    wrong.replace(0, 7, "Shader2");
    // One entry more than kPackMaxFiles.
    std::vector<PackEntry> many(257, PackEntry{"/x/f", "f", 0});
    struct Case {
        const char* what;
        std::string bytes;
        int error;  // 0: accepted
    };
    // "size beyond the file" keeps the total consistent at 503 while the file holds only 8 data
    // bytes; "total not the sum" has 9 data bytes for a total of 9 but sizes summing to 8, so the
    // two checks are separate. The last four cases are names that SafeStoredName refuses.
    const Case cases[] = {
        {"good", make(1, entries, 8, data), 0},
        {"magic in other case", upper, 0},
        {"other magic", wrong, kStringPackWrongFormat},
        {"truncated header", make(1, entries, 8, data).substr(0, 1000), kStringPackCannotLoad},
        {"0 styles", make(0, entries, 8, data), kStringPackBroken},
        {"52 styles", make(52, entries, 8, data), kStringPackBroken},
        {"257 files", PackHeaderBytes(1, many, 0), kStringPackBroken},
        {"size beyond the file", make(1, sized(500), 503, data), kStringPackBroken},
        {"negative size", make(1, sized(-5), 3, data), kStringPackBroken},
        {"total not the sum", make(1, entries, 9, data + "x"), kStringPackBroken},
        {"parent folder name", make(1, named(".."), 8, data), kStringPackBroken},
        {"name with a folder", make(1, named("../evil.as"), 8, data), kStringPackBroken},
        {"absolute name", make(1, named("/tmp/evil.as"), 8, data), kStringPackBroken},
        {"empty name", make(1, named(""), 8, data), kStringPackBroken},
    };
    // Each case restores into its own new numbered folder, so earlier cases cannot leave files in
    // it.
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(temp / "bad.asz", c.bytes);
        // Restored as the dialog does: into a fresh folder, when the pack opens.
        const std::string into = restoreTo + "/" + std::to_string(++folder);
        fs::create_directories(into);
        PackReader pack;
        const bool opened = pack.Open(temp / "bad.asz");
        EXPECT_EQ(opened, c.error == 0);
        EXPECT_EQ(pack.error, c.error);
        if (opened) {
            // An accepted pack restores both entries into its empty folder.
            EXPECT_EQ(RestorePack(pack, into, Never).written, 2);
        }
        // A refused pack never reaches RestorePack, so its folder stays empty; an accepted one is
        // not empty.
        EXPECT_EQ(fs::is_empty(into), c.error != 0) << "a refused pack writes nothing";
    }
    // The 257-file header cannot even be made by the writer; the reader refuses such counts anyway.
}

// A header made by hand from the format's table of offsets: both the writer and the reader must meet it,
// so that two offsets swapped on both sides cannot pass.
TEST_F(PackFixture, TheHeaderFieldsLieAtTheirOffsets) {
    // The offsets add up: an 8-byte magic, two 4-byte counts and an 8-byte total end at 24; 256
    // source paths of 256 bytes end at 24 + 65536 = 65560; the stored names end at 131096; 256
    // sizes of 8 bytes end at 133144, kPackHeaderSize.
    std::string header(kPackHeaderSize, '\0');
    auto put = [&](std::size_t at, const std::string& bytes) { header.replace(at, bytes.size(), bytes); };
    // The magic with its terminating zero fills 8 bytes.
    put(0, std::string("Shader1\0", 8));
    put(8, std::string("\x01\0\0\0", 4));           // 1 style
    put(12, std::string("\x02\0\0\0", 4));          // 2 files
    put(16, std::string("\x08\0\0\0\0\0\0\0", 8));  // 8 bytes of data
    put(24, "/x/A.as");                             // source paths, 256 bytes each
    put(24 + 256, "/x/t.ass");
    put(65560, "A.as");  // stored names
    put(65560 + 256, "t.ass");
    put(131096, std::string("\x05\0\0\0\0\0\0\0", 8));  // sizes
    put(131096 + 8, std::string("\x03\0\0\0\0\0\0\0", 8));
    const std::vector<PackEntry> entries = {{"/x/A.as", "A.as", 5}, {"/x/t.ass", "t.ass", 3}};
    // Comparing with == inside EXPECT_TRUE prints the short message on a mismatch instead of two
    // 133144-byte strings.
    EXPECT_TRUE(PackHeaderBytes(1, entries, 8) == header) << "the writer's header differs";

    WriteFile(temp / "hand.asz", header + "hellothe");
    PackReader pack;
    ASSERT_TRUE(pack.Open(temp / "hand.asz"));
    EXPECT_EQ(pack.styles, 1);
    EXPECT_EQ(pack.total, 8);
    ASSERT_EQ(pack.entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pack.entries[i].sourcePath, entries[i].sourcePath);
        EXPECT_EQ(pack.entries[i].storedName, entries[i].storedName);
        EXPECT_EQ(pack.entries[i].size, entries[i].size);
    }
    std::string data;
    // The entries are read in order, once each, as ReadEntry requires; their pieces joined give
    // the data.
    for (std::size_t i = 0; i < 2; ++i)
        ASSERT_TRUE(pack.ReadEntry(i, [&](const char* p, std::size_t n) {
            data.append(p, n);
            return true;
        }));
    EXPECT_EQ(data, "hellothe");
}

TEST(PackNames, RenamesKeepTheStoredExtensionAndDropFolders) {
    // The folder part is dropped and ".jpg" gives way to the stored ".png".
    EXPECT_EQ(RenamedFile("/a/b/New.jpg", "Granite.png"), "New.png");
    EXPECT_EQ(RenamedFile("New", "Granite.png"), "New.png");
    // A typed name ending in a separator leaves nothing, so the caller has to ask again.
    EXPECT_EQ(RenamedFile("/a/b/", "Granite.png"), "");
    EXPECT_TRUE(SameIgnoringQuoted("Filename=\"/a/x.png\"\r\n", "Filename=\"/b/y.png\"\r\n"));
    EXPECT_FALSE(SameIgnoringQuoted("Height=50\r\n", "Height=51\r\n"));
    // Extra text after a match counts as a difference, since both texts must end together.
    EXPECT_FALSE(SameIgnoringQuoted("Height=50\r\n", "Height=50\r\nMore=1\r\n"));
}

}  // namespace
