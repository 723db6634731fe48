#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(Paths, SplitAndJoin) {
    struct Case {
        std::string path, folder, name;
    };
    const Case cases[] = {
        {"/opt/Sheenova/shader.8bf", "/opt/Sheenova", "shader.8bf"},
        {"shader.8bf", "", "shader.8bf"},
        {"/shader.8bf", "", "shader.8bf"},
        {"/opt/Style/", "/opt/Style", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::FolderPart(c.path), c.folder);
        EXPECT_EQ(platform::FileNamePart(c.path), c.name);
    }
    EXPECT_EQ(platform::JoinPath("/opt/Sheenova", "Style"), "/opt/Sheenova/Style");
    EXPECT_EQ(platform::JoinPath("/opt/Sheenova/", "Style"), "/opt/Sheenova/Style");
    EXPECT_EQ(platform::JoinPath("", "Style"), "/Style");
    EXPECT_TRUE(platform::IsAbsolutePath("/tmp/a.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("a.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("C:a.png"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
}

TEST(Paths, CaseInsensitiveComparisonFoldsAsciiOnly) {
    EXPECT_TRUE(platform::SamePathIgnoringCase("/Tex/Gold.PNG", "/tex/gold.png"));
    EXPECT_FALSE(platform::SamePathIgnoringCase("/tex/gold.png", "/tex/gold.pn"));
    EXPECT_FALSE(platform::SamePathIgnoringCase("/tex/gold.png", "/tex/golf.png"));
    // "É" and "é" are different UTF-8 sequences and stay different.
    EXPECT_FALSE(platform::SamePathIgnoringCase("/\xC3\x89t\xC3\xA9", "/\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(platform::SamePathIgnoringCase("/\xC3\xA9T\xC3\xA9", "/\xC3\xA9t\xC3\xA9"));
}

// A home folder of its own with the environment variables the pictures folder reads.
class PicturesFolder : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sheenova-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("SHEENOVA_ROOT");
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        fs::remove_all(home_);
    }
    void WriteUserDirs(const std::string& folder, const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << text;
    }

    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "SHEENOVA_ROOT"};
    std::string home_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(PicturesFolder, FollowsUserDirsThenHomeThenNothing) {
    EXPECT_EQ(platform::PicturesFolder(), "");
    fs::create_directories(home_ + "/Pictures");
    EXPECT_EQ(platform::PicturesFolder(), home_ + "/Pictures");
    WriteUserDirs(home_ + "/.config",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(platform::PicturesFolder(), home_ + "/Bilder");
    setenv("XDG_CONFIG_HOME", (home_ + "/cfg").c_str(), 1);
    WriteUserDirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"/srv/photos \\\"new\\\"\"\r\n");
    EXPECT_EQ(platform::PicturesFolder(), "/srv/photos \"new\"");
    // A relative value is not a folder; the home fallback applies.
    WriteUserDirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"photos\"\n");
    EXPECT_EQ(platform::PicturesFolder(), home_ + "/Pictures");
}

TEST_F(PicturesFolder, SheenovaRootWins) {
    WriteUserDirs(home_ + "/.config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    setenv("SHEENOVA_ROOT", "/tmp/dry-run", 1);
    EXPECT_EQ(platform::PicturesFolder(), "/tmp/dry-run/Pictures");
}

}  // namespace
