#include <gtest/gtest.h>

#include <filesystem>

#include "host/shaderhost_fixture.h"

namespace shaderhost_test {
namespace {

using PackCommand = ShaderHost;

TEST_F(PackCommand, BackupListAndRestoreFromTheCommandLine) {
    Outcome o = Run("pack backup s.asz --styles " + kBin + "/Style/Gold.as " + kBin + "/Style/Stone.as");
    ASSERT_EQ(o.status, 0) << o.err;
    o = Run("pack list s.asz");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("2 styles, 5 files"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("5. s.ass"), std::string::npos) << o.out;
    const std::string gold = ReadFile(kBin + "/Style/Gold.as");
    EXPECT_NE(o.out.find("1. Gold.as (" + std::to_string(gold.size()) + " bytes)\n"), std::string::npos)
        << o.out;
    o = Run("pack restore s.asz restored");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("5 of 5 files restored into " + dir + "/restored\n"), std::string::npos) << o.out;
    // A picture of the same name that differs: kept by default, restored beside it with --rename.
    WriteFile(dir + "/restored/Granite.png", "mine");
    o = Run("pack restore s.asz restored");
    EXPECT_NE(o.out.find("0 of 5 files"), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(dir + "/restored/Granite.png"), "mine");
    o = Run("pack restore s.asz restored --rename");
    EXPECT_NE(o.out.find("Granite.png as Granite-2.png"), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(dir + "/restored/Granite-2.png"), ReadFile(kBin + "/Texture/Granite.png"));
    // Stone.as was there already (the same but for its paths): it is left as it is, naming Granite.png.
    EXPECT_NE(ReadFile(dir + "/restored/Stone.as").find(dir + "/restored/Granite.png\""), std::string::npos);
}

TEST_F(PackCommand, BackupTakesStylesAsStyleDoes) {
    // A style of the user's own of a shipped style's name comes first; a name in any case, a file.
    const std::string own = ReadFile(kBin + "/Style/Gold.as") + "; mine\r\n";
    std::filesystem::create_directories(dir + "/root/.local/share/sheenova/Style");
    WriteFile(dir + "/root/.local/share/sheenova/Style/Gold.as", own);
    WriteFile(dir + "/Glass.as", ReadFile(kBin + "/Style/Glass.as"));
    Outcome o = Run("pack backup s.asz --styles Gold stone Glass.as");
    ASSERT_EQ(o.status, 0) << o.err;
    o = Run("pack list s.asz");
    EXPECT_NE(o.out.find("3 styles"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("1. Gold.as (" + std::to_string(own.size()) + " bytes)\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(". Stone.as ("), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(". Glass.as ("), std::string::npos) << o.out;

    // A name that is no style is refused as --style refuses it, and no pack is written.
    o = Run("pack backup t.asz --styles Gold Goldd");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no style 'Goldd'"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Gold"), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.asz"));
}

TEST_F(PackCommand, MoreStylesThanAPackHoldsAreRefused) {
    std::string names;
    for (int i = 0; i < 52; ++i)
        names += " " + kBin + "/Style/Gold.as";
    const Outcome o = Run("pack backup s.asz --styles" + names);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "shaderhost: s.asz: a pack holds at most 51 styles, 52 were given\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/s.asz"));
}

TEST_F(PackCommand, ARefusedPackIsOneLineNamingTheFileAndTheReason) {
    WriteFile(dir + "/bad.asz", std::string(200000, 'x'));
    const Outcome o = Run("pack restore bad.asz restored");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "shaderhost: bad.asz: Wrong file format.\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/restored"));
    EXPECT_EQ(Run("pack restore bad.asz restored --maybe").status, 2);
}

}  // namespace
}  // namespace shaderhost_test
