/*
 * Tests the string table against a fixture Local library under LOCAL_FIXTURE_DIR whose text for
 * 1200 is English. A found library must replace the whole own table, and a missing library or one
 * without LocalString must leave the own texts in use. The tests also cover how the locale
 * variables decide between the two tables and how FillMarks fills marks.
 */
#include "setup/common/string_table.h"

#include <gtest/gtest.h>

#include "testdata/scoped_locale.h"

namespace {

TEST(StringTable, ALocalLibraryReplacesTheWholeTableAndOneWithoutTheEntryPointIsIgnored) {
    setup::StringTable table({{1200, "中止しますか？"}, {1201, "mark"}});
    EXPECT_FALSE(table.LoadLocal("/nonexistent", "NoSuchLocal.so"));
    EXPECT_EQ(table.String(1200), "中止しますか？");
    EXPECT_EQ(table.String(7), "");
    // A library that loads but has no LocalString leaves the program's own texts in use.
    EXPECT_FALSE(table.LoadLocal("", "libm.so.6"));
    EXPECT_EQ(table.String(1201), "mark");

    ASSERT_TRUE(table.LoadLocal(LOCAL_FIXTURE_DIR, "InstallerLocal.so"));
    // The copy still reads the library's texts because copies share the loaded handle.
    const setup::StringTable copy = table;
    EXPECT_EQ(copy.String(1200), "Cancel the installation?");
    EXPECT_EQ(copy.String(1201), "") << "no mix of the two tables";
}

TEST(StringTable, TheLocaleChoosesBetweenTheOwnTextsAndTheLocalLibrarys) {
    // An empty LC_ALL or LC_MESSAGES is skipped like an unset one, so the third case falls through
    // to LANG. A set LC_ALL such as "C" decides alone, even when LANG asks for ja.
    const struct {
        const char *all, *messages, *lang;
        const char* language;
        bool own;
    } cases[] = {
        {"ja_JP.UTF-8", nullptr, nullptr, "ja", true},
        {nullptr, "ja_JP.eucJP", "en_GB.UTF-8", "ja", true},
        {"", "", "ja_JP@euro", "ja", true},
        {"C", nullptr, "ja_JP.UTF-8", "c", false},  // LC_ALL wins
        {nullptr, nullptr, "de_DE.UTF-8", "de", false},
        {"POSIX", nullptr, nullptr, "posix", false},
        {nullptr, nullptr, nullptr, "", false},
    };
    for (const auto& c : cases) {
        const ScopedLocale locale(c.all, c.messages, c.lang);
        EXPECT_EQ(setup::UserLanguage(), c.language) << c.language;
        setup::StringTable table({{1200, "中止しますか？"}});
        ASSERT_TRUE(setup::ChooseTexts(table, LOCAL_FIXTURE_DIR, "InstallerLocal.so"));
        EXPECT_TRUE(table.LocalLoaded()) << "found, whichever texts are shown";
        EXPECT_EQ(table.LocalInUse(), !c.own) << c.language;
        EXPECT_EQ(table.String(1200), c.own ? "中止しますか？" : "Cancel the installation?") << c.language;
        // The fixture names no language: its texts go with the product's default page texts.
        EXPECT_EQ(table.TextLanguage(), "");
    }
    const ScopedLocale english("en_US.UTF-8");
    setup::StringTable table({{1200, "中止しますか？"}});
    // With no library found ChooseTexts returns false whatever the locale asks for.
    EXPECT_FALSE(setup::ChooseTexts(table, "/nonexistent", "NoSuchLocal.so"));
    EXPECT_EQ(table.String(1200), "中止しますか？") << "without a library the own texts stay";
}

TEST(StringTable, FillMarksReplacesMarksInOrderAndNothingElse) {
    // In the fourth case "%" stands before x, n and the end of the text. None of these is a mark,
    // so nothing is replaced and the value stays unused.
    const struct {
        const char* text;
        std::initializer_list<std::string> values;
        const char* filled;
    } cases[] = {
        {"%d件のエラー", {"3"}, "3件のエラー"}, {"%s / %s", {"Title", "Portal"}, "Title / Portal"},
        {"%s / %s", {"only"}, "only / %s"},     {"100%x %n %", {"v"}, "100%x %n %"},
        {"%s%%d", {"a", "b"}, "a%b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::FillMarks(c.text, c.values), c.filled) << c.text;
}

}  // namespace
