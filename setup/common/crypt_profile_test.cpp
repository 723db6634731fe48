/*
 * Tests the scrambled profile store and its command-line tool against files built by hand. Helpers
 * produce little-endian lengths, single records and whole profile files scrambled with a chosen
 * key. With these, each test can compare the store's output, or feed it damaged input, byte for
 * byte. The fixture turns diagnostics on, collects them in a scripted UI whose messages the tests
 * inspect, and gives each test a temporary folder. The tool tests run the built binary through the
 * shell and check its exit status, standard output and error text.
 */
#include "setup/common/crypt_profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/test_root.h"
#include "platform/ui_services.h"
#include "setup/common/profile_key.h"

namespace {

using setup::CryptProfile;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Uses the store's little-endian layout, so 5 becomes the bytes 05 00 00 00.
std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// For example, Record("A", "1") is 8 header bytes plus 2, 10 bytes in all.
std::string Record(const std::string& tag, const std::string& value) {
    return U32(std::uint32_t(tag.size())) + U32(std::uint32_t(value.size())) + tag + value;
}

// A profile file with the given header counts and record area, scrambled with `key`.
std::string ProfileBytes(std::uint32_t count, const std::string& area, std::uint32_t key = setup::kProfileKey,
                         std::uint32_t size = 0xFFFFFFFFu) {
    // Only the record area is scrambled, as the store does. A size of 0xFFFFFFFF means the area's
    // real length, which lets a test write a false size into the header.
    std::string scrambled = area;
    CryptProfile::Scramble(key, reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size());
    return std::string("QMRV\0\0\0\0", 8) + U32(size == 0xFFFFFFFFu ? std::uint32_t(area.size()) : size) +
           U32(count) + scrambled;
}

// Matches a whole message text, so the tests depend on the diagnostics' exact wording.
bool Shown(const platform::ScriptedUi& ui, const std::string& text) {
    for (const auto& m : ui.shown)
        if (m.text == text) return true;
    return false;
}

class CryptProfileTest : public testing::Test {
  protected:
    // With diagnostics on, the store's messages land in ui_.shown, which the tests read.
    void SetUp() override { platform::SetDiagnosticsOn(true); }
    std::string File(const char* name) const { return root_.Path() + "/" + name; }

    platform::TestRoot root_;
    platform::ScriptedUi ui_;
    platform::ScopedUi scoped_{&ui_};
};

// The inner block's Close writes the file. A second store then shows that text, an integer and a
// value with a zero byte all survive the round trip.
TEST_F(CryptProfileTest, RecordsSurviveSaveAndReopenScrambled) {
    const std::string path = File("portal.pro");
    {
        CryptProfile p;
        p.Open(path, setup::kProfileKey);
        EXPECT_TRUE(p.SetText("DisplayName", "シーノヴァ Portal"));
        EXPECT_TRUE(p.SetText("MajorVer", "2"));
        EXPECT_TRUE(p.Set("Binary", "a\0b", 3));
        EXPECT_TRUE(p.IsModified());
        EXPECT_TRUE(p.Close());
    }
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 8), std::string("QMRV\0\0\0\0", 8));
    // The tag never appears in the file's bytes, so the record area was not written as plain text.
    EXPECT_EQ(bytes.find("DisplayName"), std::string::npos);  // scrambled

    CryptProfile p;
    p.Open(path, setup::kProfileKey);
    EXPECT_FALSE(p.IsModified());
    EXPECT_EQ(p.NumberOfData(), 3u);
    EXPECT_EQ(p.Get("DisplayName"), "シーノヴァ Portal");
    EXPECT_EQ(p.GetInt("MajorVer", 0), 2);
    EXPECT_EQ(p.Find("Binary"), std::string("a\0b", 3));
    EXPECT_EQ(p.Get("Missing", "fallback"), "fallback");

    // A wrong key reads garbage, not the records.
    CryptProfile wrong;
    // A key differing in one bit unscrambles to noise, so the lookup finds nothing.
    wrong.Open(path, setup::kProfileKey ^ 1u);
    EXPECT_EQ(wrong.Get("DisplayName"), "");
}

// With key 0 the file must equal a hand-built unscrambled profile. Scramble(0) must leave data
// alone, while any other key is undone by a second call.
TEST_F(CryptProfileTest, KeyZeroWritesThePlainRecordArea) {
    const std::string path = File("plain.pro");
    CryptProfile p;
    p.Open(path, 0);
    p.SetText("Title", "Shader");
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(ReadAll(path), ProfileBytes(1, Record("Title", "Shader"), 0));

    std::string data = "some record bytes";
    const std::string original = data;
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    CryptProfile::Scramble(0, bytes, data.size());
    EXPECT_EQ(data, original);
    CryptProfile::Scramble(12345, bytes, data.size());
    EXPECT_NE(data, original);
    CryptProfile::Scramble(12345, bytes, data.size());
    EXPECT_EQ(data, original);
}

// Known answers worked out apart from the code, from the scrambling rules alone: the multipliers are
// 0x97CF6E45 + 0x90788448 = 0x2847F28D and 0x2AF7B479 + 0x0A2B4234 = 0x3522F6AD; the first pass starts
// from the key with its lowest bit set, the second from key * 2 + 1, both taking the top byte of the
// state before multiplying. The record area is one record, "Title" = "Shader".
TEST_F(CryptProfileTest, ScramblingGivesTheKnownBytes) {
    // Pins the exact input bytes the known answers below were worked out from.
    const std::string area = Record("Title", "Shader");
    ASSERT_EQ(area, std::string("\x05\0\0\0\x06\0\0\0TitleShader", 19));
    struct Case {
        std::uint32_t key;
        std::string scrambled;
    };
    const Case cases[] = {
        {setup::kProfileKey, "\xE1\xE0\xC8\x57\x7D\xD1\xEC\x10\xCE\x8E\x3F\x34\xE1\x1E\x8C\x74\x42\x1C\xE6"},
        {2u, "\x05\x71\xEC\x92\x9E\x7A\x51\x12\xE9\xBB\x35\x98\x6E\x5E\xD8\x68\x80\x9A\xE4"},
        {0x80000000u, "\x85\x9D\x15\xC6\x95\xEB\x90\xFD\x6E\x6C\x79\xDE\x88\xD7\xC2\xEE\x92\x1C\x49"},
    };
    // Each case scrambles a fresh copy of the area, so the cases do not affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string data = area;
        CryptProfile::Scramble(c.key, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
        EXPECT_EQ(data, c.scrambled);
    }
    // The file the store writes: marker, size 19, one record, the scrambled area.
    const std::string path = File("known.pro");
    CryptProfile p;
    p.Open(path, setup::kProfileKey);
    p.SetText("Title", "Shader");
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(ReadAll(path), std::string("QMRV\0\0\0\0\x13\0\0\0\x01\0\0\0", 16) + cases[0].scrambled);
}

// The second record's 5000-byte tag is over kMaxTag, so repair keeps only "First" (16 bytes). The
// sizeData of 5043 is 16 + (8 + 5001) + 18.
TEST_F(CryptProfileTest, OverlongTagCutsTheStoreBackToItsSoundRecords) {
    const std::string path = File("broken.pro");
    const std::string broken = U32(5000) + U32(1) + std::string(5001, 't');
    WriteAll(path, ProfileBytes(3, Record("First", "one") + broken + Record("Third", "three")));

    CryptProfile p;
    p.Open(path, setup::kProfileKey);
    EXPECT_EQ(p.NumberOfData(), 1u);
    EXPECT_EQ(p.SizeOfData(), Record("First", "one").size());
    EXPECT_EQ(p.Get("First"), "one");
    EXPECT_EQ(p.Get("Third", "none"), "none");
    EXPECT_TRUE(Shown(ui_, "CryptProfile Error: tag->SizeTag:5000 > 4096 : so break"));
    EXPECT_TRUE(Shown(ui_, "CryptProfile: correct numData 3 -> 1 sizeData 5043 -> 16"));

    // The repaired store takes new records behind the sound one.
    EXPECT_TRUE(p.SetText("Second", "two"));
    EXPECT_EQ(p.Get("Second"), "two");
    EXPECT_EQ(p.Get("First"), "one");
}

// Tags differing only in case are stored as separate records, so the count ends at 2.
TEST_F(CryptProfileTest, TagsMatchByteForByte) {
    CryptProfile p;
    p.Open("", setup::kProfileKey);
    p.SetText("title", "lower");
    EXPECT_EQ(p.Get("Title", "missing"), "missing");
    p.SetText("Title", "upper");
    EXPECT_EQ(p.Get("title"), "lower");
    EXPECT_EQ(p.Get("Title"), "upper");
    EXPECT_EQ(p.Get("Titl", "missing"), "missing");
    EXPECT_EQ(p.NumberOfData(), 2u);
    EXPECT_FALSE(p.Save());  // a store without a file
}

// Covers Set's in-place resize: growing, shrinking to empty and a same-length replace. Each step
// is checked against the full record list in file order.
TEST_F(CryptProfileTest, ValueOfNewLengthMovesTheFollowingRecords) {
    const std::string path = File("grow.pro");
    CryptProfile p;
    p.Open(path, setup::kProfileKey);
    p.SetText("A", "1234");
    p.SetText("B", "bee");
    p.SetText("C", "sea");
    const std::uint32_t size = p.SizeOfData();

    p.SetText("A", "0123456789");
    // "1234" became 10 characters, which is 6 more bytes.
    EXPECT_EQ(p.SizeOfData(), size + 6);
    EXPECT_EQ(p.NumberOfData(), 3u);
    using Records = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(p.Records(), (Records{{"A", "0123456789"}, {"B", "bee"}, {"C", "sea"}}));
    p.SetText("B", "");  // shrinking moves them back
    EXPECT_EQ(p.Records(), (Records{{"A", "0123456789"}, {"B", ""}, {"C", "sea"}}));
    p.SetText("C", "SEA");  // same length: only the bytes change
    ASSERT_TRUE(p.Close());

    // Growing past the block's capacity.
    CryptProfile q;
    q.Open(path, setup::kProfileKey);
    EXPECT_EQ(q.Records(), (Records{{"A", "0123456789"}, {"B", ""}, {"C", "SEA"}}));
    const std::string big(10000, 'x');
    // A 10000-byte value exceeds the initial 4096-byte block. This forces a Grow while B and C
    // move behind the new value.
    EXPECT_TRUE(q.SetText("A", big));
    // A size of 20000 lifts the default 256-byte cut in Get.
    EXPECT_EQ(q.Get("A", "", 20000), big);
    EXPECT_EQ(q.Get("C"), "SEA");
    EXPECT_GE(q.Capacity(), q.SizeOfData());

    // Nothing that would break the file is accepted.
    EXPECT_FALSE(q.SetText(std::string(4097, 't'), "v"));
    EXPECT_FALSE(q.SetText("", ""));
}

// The GetInt cases cover digits followed by letters, letters only, a leading blank with a sign, an
// empty value and a missing tag.
TEST_F(CryptProfileTest, GetCutsToTheBufferAndGetIntReadsLeadingDigits) {
    CryptProfile p;
    p.Open("", setup::kProfileKey);
    p.SetText("Digits", "123abc");
    p.SetText("Letters", "abc");
    p.SetText("Negative", " -42");
    p.SetText("Empty", "");
    p.SetText("Long", "abcdefgh");
    EXPECT_EQ(p.GetInt("Digits", 7), 123);
    EXPECT_EQ(p.GetInt("Letters", 7), 0);
    EXPECT_EQ(p.GetInt("Negative", 7), -42);
    EXPECT_EQ(p.GetInt("Empty", 7), 7);
    EXPECT_EQ(p.GetInt("Missing", 7), 7);

    // The '#' fill shows which bytes Get wrote and whether it added a terminator.
    char buffer[6];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(p.Get("Long", "", buffer, 4), 3u);  // with a default: size - 1 and a terminator
    EXPECT_STREQ(buffer, "abc");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(p.Get("Long", nullptr, buffer, 4), 4u);  // without: size bytes, no terminator
    EXPECT_EQ(std::string(buffer, 6), "abcd##");
    // The 14-byte default is cut to 5 bytes plus a terminator in the 6-byte buffer.
    EXPECT_EQ(p.Get("Missing", "a long default", buffer, 6), 5u);
    EXPECT_STREQ(buffer, "a lon");
}

// Each case lists the file bytes, the number of records that must survive and the exact Damage()
// text. Afterwards a new record is written and read back, so every damaged store must still save a
// sound file.
TEST_F(CryptProfileTest, MalformedFilesAreRepairedOrReadAsEmpty) {
    const std::string sound = Record("A", "1") + Record("B", "22");
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t records;
        const char* damage;  // what Damage() says
    };
    // The two sound records take 10 + 11 = 21 bytes. So a size claim of 10 leaves 11 bytes behind,
    // "junk" makes the area 25 bytes, and the stray "\x01\x00" makes it 22.
    const Case cases[] = {
        {"empty file", "", 0, ""},
        {"sound file", ProfileBytes(2, sound), 2, ""},
        {"short header", std::string("QMRV\0\0", 6), 0, "its header is cut short"},
        {"wrong marker", ProfileBytes(2, sound).replace(0, 4, "QMRX"), 0,
         "it does not start with the marker"},
        {"size larger than the file", ProfileBytes(2, sound, setup::kProfileKey, 0xFFFFFFF0u), 2,
         "its header claims 4294967280 bytes of records, the file holds 21"},
        {"bytes behind the record area", ProfileBytes(2, sound, setup::kProfileKey, 10), 1,
         "11 bytes lie behind its record area"},
        {"count larger than the records", ProfileBytes(0xFFFFFFFFu, sound), 2,
         "its header claims 4294967295 records in 21 bytes, 2 in 21 bytes are sound (a damaged file, or one "
         "scrambled with another key)"},
        {"value running past the data", ProfileBytes(3, sound + U32(1) + U32(0x7FFFFFFF) + "C"), 2,
         "its header claims 3 records in 30 bytes, 2 in 21 bytes are sound (a damaged file, or one scrambled "
         "with another key)"},
        {"end mark in the middle", ProfileBytes(3, Record("A", "1") + U32(0) + U32(0) + Record("B", "22")), 1,
         "its header claims 3 records in 29 bytes, 1 in 10 bytes are sound (a damaged file, or one scrambled "
         "with another key)"},
        {"bytes behind the last record", ProfileBytes(2, sound + "junk"), 2,
         "its header claims 2 records in 25 bytes, 2 in 21 bytes are sound (a damaged file, or one scrambled "
         "with another key)"},
        {"header cut short", ProfileBytes(3, sound + "\x01\x00"), 2,
         "its header claims 3 records in 22 bytes, 2 in 21 bytes are sound (a damaged file, or one scrambled "
         "with another key)"},
        {"scrambled with another key", ProfileBytes(2, sound, setup::kProfileKey ^ 0x5A5A5A5Au), 0,
         "its header claims 2 records in 21 bytes, 0 in 0 bytes are sound (a damaged file, or one scrambled "
         "with another key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("malformed.pro");
        WriteAll(path, c.bytes);
        CryptProfile p;
        p.Open(path, setup::kProfileKey);
        EXPECT_EQ(p.Damage(), c.damage);
        EXPECT_EQ(p.NumberOfData(), c.records);
        EXPECT_EQ(p.Records().size(), c.records);
        // Repair never enlarges the area, so the kept size cannot exceed the bytes given.
        EXPECT_LE(p.SizeOfData(), c.bytes.size());
        // Whatever was read, the store stays usable and writes a sound file.
        EXPECT_TRUE(p.SetText("New", "value"));
        ASSERT_TRUE(p.Close());
        CryptProfile q;
        q.Open(path, setup::kProfileKey);
        EXPECT_EQ(q.Get("New"), "value");
        EXPECT_EQ(q.NumberOfData(), c.records + 1);
    }

    // Random damage behind a sound header never crashes the store.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string area = sound + Record("Longer tag", std::string(random() % 40, 'v'));
        // Four random byte writes may hit lengths, tags or values, and the header's count is also
        // random, from 0 to 5.
        for (int flips = 0; flips < 4; ++flips)
            area[random() % area.size()] = char(random());
        const std::string path = File("random.pro");
        WriteAll(path, ProfileBytes(std::uint32_t(random() % 6), area));
        CryptProfile p;
        p.Open(path, setup::kProfileKey);
        // Every record that Records lists must also be found by Find after the same repair.
        for (const auto& [tag, value] : p.Records())
            EXPECT_EQ(p.Find(tag).has_value(), true);
        p.Dump();
        EXPECT_LE(p.SizeOfData(), area.size());
    }
}

// The 300-byte tag is within kMaxTag, so Set accepts it, but it is over Dump's 255-byte limit.
// Dump therefore shows one record and then two error lines. The size 325 is (8 + 3 + 5) + (8 + 300
// + 1).
TEST_F(CryptProfileTest, DumpReportsCountsAndRecords) {
    CryptProfile p;
    p.Open("", setup::kProfileKey);
    p.SetText("Tag", "Value");
    p.SetText(std::string(300, 'l'), "v");
    ui_.shown.clear();
    p.Dump();
    ASSERT_EQ(ui_.shown.size(), 4u);
    EXPECT_EQ(ui_.shown[0].text, "NumberOfData:2 SizeOfData:325 Capa:4096");
    EXPECT_EQ(ui_.shown[0].caption, "Debug");
    EXPECT_EQ(ui_.shown[1].text, "Tag:  Tag (3)    Val:  Value (5)");
    EXPECT_EQ(ui_.shown[2].text, "Error: Dump tag->SizeTag:300 > 255 : so break");
    EXPECT_EQ(ui_.shown[3].text, "n=1: NumberOfData:2");
}

// The profile author's command-line tool.
class CryptProfileTool : public CryptProfileTest {
  protected:
    // Runs the tool; its output and error text land in out_ and err_.
    int Run(const std::string& arguments) {
        // Standard output and standard error go to files in the test folder and are read back
        // after the command ends.
        const std::string out = File("out.txt"), err = File("err.txt");
        const std::string command = SHEENOVA_BIN_DIR "/cryptprofile " + arguments + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        out_ = ReadAll(out);
        err_ = ReadAll(err);
        // A run ended by a signal reports -1, which no exit status can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out_, err_;
};

// Status 1 marks a failure on the given file: a missing tag, a missing file, a folder, or a file
// that is not a profile. Status 2 marks a usage error: a missing argument, an unknown command, or
// no arguments at all.
TEST_F(CryptProfileTool, SetsGetsListsAndReportsErrors) {
    const std::string path = File("title.pro");
    EXPECT_EQ(Run("set " + path + " Title 'Sheenova Shader'"), 0);
    EXPECT_EQ(Run("set " + path + " MajorVer 3"), 0);
    EXPECT_EQ(Run("get " + path + " Title"), 0);
    EXPECT_EQ(out_, "Sheenova Shader\n");
    EXPECT_EQ(Run("list " + path), 0);
    EXPECT_EQ(out_, "Title=Sheenova Shader\nMajorVer=3\n");
    EXPECT_EQ(Run("dump " + path), 0);
    EXPECT_NE(out_.find("NumberOfData:2"), std::string::npos);
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_NE(out_.find("cryptprofile set [--force] FILE TAG VALUE"), std::string::npos);

    struct Failure {
        std::string arguments;
        int status;
    };
    WriteAll(File("notes.txt"), "plain text, not a profile");
    const Failure failures[] = {
        {"get " + path + " title", 1},  // tags keep their case
        {"get " + File("missing.pro") + " Title", 1},
        {"list " + root_.Path(), 1},  // a folder
        {"list " + File("notes.txt"), 1},
        {"set " + File("notes.txt") + " Title x", 1},
        {"get " + path, 2},
        {"frobnicate " + path, 2},
        {"", 2},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.arguments);
        EXPECT_EQ(Run(f.arguments), f.status);
        EXPECT_EQ(out_, "");
        // A failure prints nothing on standard output and exactly one error line starting with the
        // tool's name.
        if (f.status == 1) {
            EXPECT_EQ(err_.rfind("cryptprofile: ", 0), 0u);
            EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
        }
    }
    EXPECT_EQ(ReadAll(File("notes.txt")), "plain text, not a profile");  // never overwritten
}

// Both files load with a Damage text. Without --force the tool refuses to write or read them and
// leaves their bytes unchanged; with --force it saves the repaired records plus the new one.
TEST_F(CryptProfileTool, NeverWritesTheRemainsOfADamagedProfile) {
    // Three records, the second with an impossible tag size: loading keeps only the first.
    const std::string damaged =
        ProfileBytes(3, Record("Title", "Shader") + U32(5000) + U32(1) + "x" + Record("Menu", "Filters"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a damaged profile", damaged},
        {"a profile scrambled with another key",
         ProfileBytes(2, Record("Title", "Shader") + Record("Menu", "Filters"), setup::kProfileKey ^ 77u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("damaged.pro");
        WriteAll(path, c.bytes);
        EXPECT_EQ(Run("set " + path + " MajorVer 3"), 1);
        EXPECT_NE(err_.find("cryptprofile: " + path + " is damaged: its header claims"), std::string::npos);
        EXPECT_NE(err_.find("not written (--force writes its sound records)"), std::string::npos);
        EXPECT_EQ(ReadAll(path), c.bytes);
        for (const std::string& reading : {"get " + path + " Title", "list " + path}) {
            EXPECT_EQ(Run(reading), 1) << reading;
            EXPECT_EQ(out_, "") << reading;
            EXPECT_NE(err_.find(path + " is damaged"), std::string::npos) << reading;
        }
        // The dump shows what could be read, and still says the file is damaged.
        EXPECT_EQ(Run("dump " + path), 1);
        EXPECT_NE(out_.find("NumberOfData:"), std::string::npos);
        EXPECT_NE(err_.find(path + " is damaged"), std::string::npos);
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
    // --force accepts the repair: the sound records and the new one.
    const std::string path = File("damaged.pro");
    WriteAll(path, damaged);
    EXPECT_EQ(Run("set --force " + path + " MajorVer 3"), 0);
    EXPECT_EQ(Run("list " + path), 0);
    EXPECT_EQ(out_, "Title=Shader\nMajorVer=3\n");
    // --force without a file and its arguments is a usage error.
    EXPECT_EQ(Run("set --force"), 2);
}

// The values hold newlines, terminal escape sequences, a backslash, a tab, a CR, a C1 control and
// a stray byte, and the tool must print each as a backslash escape. In list output the "=" inside
// a tag is escaped too, so the first unescaped "=" separates tag from value.
TEST_F(CryptProfileTool, PrintsControlCharactersEscaped) {
    const std::string path = File("crafted.pro");
    {
        CryptProfile p;
        p.Open(path, setup::kProfileKey);
        p.SetText("Title", "one\nForged=line\x1b]0;owned\x07\x1b[2J");
        p.SetText("A=B", "back\\slash\ttab\rcr");
        p.SetText("Menu",
                  "インストール \xc2\x9b"
                  "1m \xff end");  // a C1 control and a stray byte
        ASSERT_TRUE(p.Close());
    }
    EXPECT_EQ(Run("get " + path + " Title"), 0);
    EXPECT_EQ(out_, "one\\nForged=line\\x1b]0;owned\\x07\\x1b[2J\n");
    EXPECT_EQ(Run("list " + path), 0);
    EXPECT_EQ(out_,
              "Title=one\\nForged=line\\x1b]0;owned\\x07\\x1b[2J\n"
              "A\\x3dB=back\\\\slash\\ttab\\rcr\n"
              "Menu=インストール \\xc2\\x9b1m \\xff end\n");
    EXPECT_EQ(Run("dump " + path), 0);
    // Dump prints a counts line and one line per record, four in all, with no raw escape byte.
    EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 4);
    EXPECT_EQ(out_.find('\x1b'), std::string::npos);
}

TEST_F(CryptProfileTest, ALongProfileNameStillSaves) {
    // 249 bytes: with its ".pro" the name fills the 255 bytes a folder entry may have.
    const std::string path = root_.Path() + "/" + std::string(249, 't') + ".pro";
    CryptProfile p;
    p.Open(path, setup::kProfileKey);
    ASSERT_TRUE(p.SetText("Title", "long"));
    ASSERT_TRUE(p.Close());
    CryptProfile q;
    q.Open(path, setup::kProfileKey);
    EXPECT_EQ(q.Get("Title"), "long");
}

}  // namespace
