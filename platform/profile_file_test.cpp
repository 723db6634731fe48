#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "testdata/temp_folder.h"
#include "testdata/work_growth.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ProfileFile : public testing::Test {
  protected:
    TempFolder folder_;
    const std::string dir_ = folder_.Path();
    const std::string path_ = folder_ / "test.ini";
};

struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
};

TEST_F(ProfileFile, ReadingRules) {
    const ReadCase cases[] = {
        {"[A]\r\nk=v\r\n", "A", "k", "d", "v"},
        {"[a]\nK = spaced value  \n", " A ", "k ", "d", "spaced value"},  // case, blanks, LF only
        {"[A]\r\nk=\"quoted \"\r\n", "A", "k", "d", "quoted "},           // one pair of quotes dropped
        {"[A]\r\nk='x\"\r\n", "A", "k", "d", "'x\""},                     // unmatched quotes stay
        {"[A]\r\nk=\"\"\r\n", "A", "k", "d", ""},                         // empty quoted value
        {"[A]\r\nk=1\r\nk=2\r\n", "A", "k", "d", "1"},                    // first duplicate key
        {"[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", "d", "d"},             // only the first section counts
        {"[A]\r\n;k=comment\r\nk=real\r\n", "A", "k", "d", "real"},
        {"[A]\r\nk\r\n", "A", "k", "d", "d"},                // a line without "="
        {"k=outside\r\n[A]\r\n", "A", "k", "d", "d"},        // before any section
        {"[A]\r\nk=last line", "A", "k", "d", "last line"},  // no line end at the end
        {"  [A]  \r\n  k=v\r\n", "A", "k", "d", "v"},
        {"[A]\r\nk=v\r\n", "A", "missing", "fallback  ", "fallback"},  // trailing blanks of the default
        {"[A]\r\nk=v\r\n", "B", "k", "\"q\"", "q"},
        {"", "A", "k", "d", "d"},
        {"[A]\r\nk=a=b\r\n", "A", "k", "d", "a=b"},
    };
    for (const ReadCase& c : cases) {
        WriteFile(path_, c.file);
        platform::ProfileDocument doc;
        doc.Load(path_);
        EXPECT_EQ(doc.GetString(c.section, c.key, c.fallback), c.expected) << c.file;
        EXPECT_EQ(platform::ReadProfileString(c.section, c.key, c.fallback, path_), c.expected) << c.file;
    }
}

TEST_F(ProfileFile, BufferTruncationAndIntegers) {
    WriteFile(path_, "[S]\r\nname=abcdef\r\nn=-42\r\nm= 17abc\r\nz=abc\r\ne=\r\nbig=4294967295\r\n");
    char buffer[4];
    EXPECT_EQ(platform::ReadProfileString("S", "name", "", buffer, sizeof buffer, path_), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(platform::ReadProfileInt("S", "n", 5, path_), -42);
    EXPECT_EQ(platform::ReadProfileInt("S", "m", 5, path_), 17);
    EXPECT_EQ(platform::ReadProfileInt("S", "z", 5, path_), 0);
    EXPECT_EQ(platform::ReadProfileInt("S", "e", 5, path_), 5);  // empty value: the default
    EXPECT_EQ(platform::ReadProfileInt("S", "none", 5, path_), 5);
    EXPECT_EQ(platform::ReadProfileInt("S", "big", 5, path_), -1);
}

struct WriteCase {
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;  // nullptr: no file
};

TEST_F(ProfileFile, WritingRules) {
    const WriteCase cases[] = {
        {nullptr, "A", "k", "v", "[A]\r\nk=v\r\n"},                               // creates the file
        {"[A]\nk = old ; c\nx=1\n", "A", "K", "new", "[A]\r\nk=new\r\nx=1\r\n"},  // in place, name kept
        {"[A]\r\nk=v\r\n\r\n[B]\r\nb=1\r\n", "a", "n", "2", "[A]\r\nk=v\r\nn=2\r\n\r\n[B]\r\nb=1\r\n"},
        {"[A]\r\nk=v", "B", "n", "2", "[A]\r\nk=v\r\n[B]\r\nn=2\r\n"},   // new section at the end
        {"[A]\r\nk=v\r\nx=1\r\n", "A", "k", nullptr, "[A]\r\nx=1\r\n"},  // delete a key
        {"[A]\r\nk=v\r\n;note\r\n[B]\r\nb=1\r\n", "A", nullptr, nullptr,
         "[B]\r\nb=1\r\n"},                           // delete a section
        {"[A]\nk=v\n", "A", "k", "v", "[A]\nk=v\n"},  // unchanged: not rewritten
        {nullptr, "A", "k", nullptr, nullptr},        // nothing to delete
        {"[A]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\n[A]\r\nk=2\r\n"},
    };
    for (const WriteCase& c : cases) {
        unlink(path_.c_str());
        if (c.before) WriteFile(path_, c.before);
        EXPECT_TRUE(platform::WriteProfileString(c.section, c.key, c.value, path_))
            << (c.before ? c.before : "-");
        struct stat st;
        if (c.after)
            EXPECT_EQ(ReadFile(path_), c.after) << (c.before ? c.before : "-");
        else
            EXPECT_NE(stat(path_.c_str(), &st), 0);
    }
    EXPECT_FALSE(platform::WriteProfileString("A", "k", "v", dir_ + "/missing/folder.ini"));
}

// The rules that files and scripts written on Windows rely on.
TEST_F(ProfileFile, WindowsReadingRules) {
    const ReadCase cases[] = {
        {"[ Setup ]\r\nk=v\r\n", "Setup", "k", "d", "v"},  // blanks inside the brackets
        {"[\tSetup\t]\r\nk=v\r\n", "setup", "k", "d", "v"},
        {"[A]\r\n  ; k=commented\r\nk=real\r\n", "A", "k", "d", "real"},  // a comment is no key
        {"[A]\r\n;k=commented\r\n", "A", ";k", "d", "d"},
        {"[A]\r\nk=1 ; not a comment\r\n", "A", "k", "d", "1 ; not a comment"},
        {"[Open\r\nk=v\r\n", "Open", "k", "d", "v"},  // a header without its "]"
        {"[ Open  \r\nk=v\r\n", "open", "k", "d", "v"},
        {"[A]\rk=v\rx=2\r", "A", "x", "d", "2"},  // lone CR line ends
        {"[A]\rk=v\r[B]\rk=w", "B", "k", "d", "w"},
        {"[A]\r\r\nk=v\n\r\n", "A", "k", "d", "v"},
        {"[A]\r\nk=  spaced\r\n", "A", "k", "d", "spaced"},  // leading blanks are not read
    };
    for (const ReadCase& c : cases) {
        WriteFile(path_, c.file);
        platform::ProfileDocument doc;
        doc.Load(path_);
        EXPECT_EQ(doc.GetString(c.section, c.key, c.fallback), c.expected) << c.file;
        EXPECT_EQ(platform::ReadProfileString(c.section, c.key, c.fallback, path_), c.expected) << c.file;
    }

    // Listings: section names without their blanks, keys without comments and lines without "=".
    platform::ProfileDocument doc;
    doc.SetText("[ One ]\r\n;comment=x\r\na=1\r\nbare line\r\n=nameless\r\n  b = 2\r\n\r\n[Two\rc=3\r");
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(doc.KeyNames("one"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc.KeyNames("TWO"), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(doc.HasKey("One", ";comment"));
    EXPECT_TRUE(doc.HasKey("One", "bare line"));  // still a key, read as the default
    EXPECT_EQ(doc.GetString("One", "bare line", "d"), "d");
}

TEST_F(ProfileFile, WindowsWritingRules) {
    const WriteCase cases[] = {
        // A new key after the last key line, before the comments and blank lines ending the section.
        {"[A]\r\nk=v\r\n; heading of B\r\n\r\n[B]\r\n", "A", "n", "1",
         "[A]\r\nk=v\r\nn=1\r\n; heading of B\r\n\r\n[B]\r\n"},
        {"[A]\r\n; only a comment\r\n[B]\r\n", "A", "n", "1", "[A]\r\nn=1\r\n; only a comment\r\n[B]\r\n"},
        {"[A]\r\nk=v\r\nbare\r\n;c\r\n", "A", "n", "1", "[A]\r\nk=v\r\nbare\r\nn=1\r\n;c\r\n"},
        // A value is stored as given, leading blanks included.
        {"[A]\r\nk=v\r\n", "A", "k", "  two blanks", "[A]\r\nk=  two blanks\r\n"},
        {nullptr, "A", "k", " x ", "[A]\r\nk= x \r\n"},
        // The section found by its trimmed name, or opened without its "]", is the one written.
        {"[ A ]\r\nk=v\r\n", "A", "k", "w", "[ A ]\r\nk=w\r\n"},
        {"[A\r\nk=v\r\n", "a", "n", "1", "[A\r\nk=v\r\nn=1\r\n"},
        // A comment is never taken for the key; lone CR line ends are written as CR LF.
        {"[A]\r;k=old\r", "A", "k", "new", "[A]\r\nk=new\r\n;k=old\r\n"},
        {"[A]\r\n;k=old\r\n", "A", ";k", nullptr, "[A]\r\n;k=old\r\n"},
    };
    for (const WriteCase& c : cases) {
        unlink(path_.c_str());
        if (c.before) WriteFile(path_, c.before);
        EXPECT_TRUE(platform::WriteProfileString(c.section, c.key, c.value, path_))
            << (c.before ? c.before : "-");
        EXPECT_EQ(ReadFile(path_), c.after) << (c.before ? c.before : "-");
    }
    // A value written with leading blanks reads back without them, as on Windows.
    EXPECT_EQ(platform::ReadProfileString("A", "k", "d", path_), "d");
    ASSERT_TRUE(platform::WriteProfileString("A", "k", "  spaced", path_));
    EXPECT_EQ(platform::ReadProfileString("A", "k", "d", path_), "spaced");
}

TEST_F(ProfileFile, ReadsSeeWritesAndOutsideChanges) {
    EXPECT_TRUE(platform::WriteProfileString("S", "a", "1", path_));
    EXPECT_EQ(platform::ReadProfileInt("S", "a", 0, path_), 1);
    EXPECT_TRUE(platform::WriteProfileString("S", "a", "2", path_));
    EXPECT_EQ(platform::ReadProfileInt("S", "a", 0, path_), 2);
    WriteFile(path_, "[S]\r\na=33\r\n");  // changed by someone else
    EXPECT_EQ(platform::ReadProfileInt("S", "a", 0, path_), 33);

    platform::ProfileDocument doc;
    doc.SetText("[X]\r\nb=1\r\n\r\n[Y]\r\n");
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(doc.KeyNames("x"), (std::vector<std::string>{"b"}));
}

TEST_F(ProfileFile, AByteOrderMarkIsSkippedAndKept) {
    WriteFile(path_, "\xEF\xBB\xBF[First]\r\nk=v\r\n");
    EXPECT_EQ(platform::ReadProfileString("First", "k", "d", path_), "v");
    platform::ProfileDocument doc;
    doc.Load(path_);
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"First"}));
    // A write leaves the mark where it was.
    EXPECT_TRUE(platform::WriteProfileString("First", "n", "1", path_));
    EXPECT_EQ(ReadFile(path_), "\xEF\xBB\xBF[First]\r\nk=v\r\nn=1\r\n");
}

TEST_F(ProfileFile, ALongListReadsInLinearTime) {
    // Looked up from the top of the file for every key, the work grew with the square of the list.
    const double growth = GrowthFromNTo4N(5000, [&](int items) {
        std::string text = "[List]\r\nNumberOfItem=" + std::to_string(items) + "\r\n";
        for (int n = 1; n <= items; ++n)
            text += "Item" + std::to_string(n) + "=" + std::to_string(n * 3) + "\r\n";
        WriteFile(path_, text);
        const platform::ProfileDocument doc = platform::CachedProfile(path_);
        long long sum = 0;
        for (int n = 1; n <= items; ++n)
            sum += doc.GetInt("list", "item" + std::to_string(n), 0);
        EXPECT_EQ(sum, 3LL * items * (items + 1) / 2);
    });
    EXPECT_LT(growth, kLinearGrowth);
}

TEST_F(ProfileFile, NothingIsWrittenThatWouldBreakTheFile) {
    WriteFile(path_, "[A]\r\nk=v\r\n");
    EXPECT_FALSE(platform::WriteProfileString("A", "k", "two\nlines", path_));
    EXPECT_FALSE(platform::WriteProfileString("A", "k\r", "v", path_));
    EXPECT_FALSE(platform::WriteProfileString("A\n[B]", "k", "v", path_));
    EXPECT_EQ(ReadFile(path_), "[A]\r\nk=v\r\n");

    // A file that exists but cannot be read is never replaced; a missing one may be created.
    platform::ProfileDocument doc;
    EXPECT_FALSE(doc.LoadForUpdate("/proc/self/mem"));
    EXPECT_TRUE(doc.LoadForUpdate(dir_ + "/new.ini"));
    EXPECT_TRUE(doc.LoadForUpdate(path_));

    // The temporary file beside a long file name still fits the folder.
    const std::string longName = dir_ + "/" + std::string(250, 'n') + ".ini";
    EXPECT_TRUE(platform::WriteProfileString("A", "k", "v", longName));
    EXPECT_EQ(ReadFile(longName), "[A]\r\nk=v\r\n");
}

}  // namespace
