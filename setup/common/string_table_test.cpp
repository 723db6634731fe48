#include "setup/common/string_table.h"

#include <gtest/gtest.h>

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
    const setup::StringTable copy = table;
    EXPECT_EQ(copy.String(1200), "Cancel the installation?");
    EXPECT_EQ(copy.String(1201), "") << "no mix of the two tables";
}

TEST(StringTable, FillMarksReplacesMarksInOrderAndNothingElse) {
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
