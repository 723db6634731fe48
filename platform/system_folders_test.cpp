/*
 * Tests the special-folder lookup against a home folder of its own. The fixture makes a temporary
 * home, saves the four variables it touches and restores them in TearDown, so each test starts
 * with HOME set and XDG_CONFIG_HOME and SHEENOVA_ROOT unset. The tests cover parsing of
 * user-dirs.dirs, SHEENOVA_ROOT taking precedence, and the owner and mode checks on the runtime
 * folder.
 */
#include "platform/system_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Pictures() {
    return platform::SpecialFolderPath(platform::SpecialFolder::Pictures, false);
}

// A home folder of its own with the environment variables the pictures folder reads.
class SpecialFolders : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sheenova-paths-XXXXXX";
        // mkdtemp replaces the Xs of pattern in place, so pattern holds the made folder's name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // nullopt records a variable that was unset, so TearDown unsets it again instead of
            // setting it empty.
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

    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "SHEENOVA_ROOT", "XDG_RUNTIME_DIR"};
    std::string home_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(SpecialFolders, PicturesFollowUserDirsThenHome) {
    // With no user-dirs.dirs yet, the home fallback applies.
    EXPECT_EQ(Pictures(), home_ + "/Pictures");
    WriteUserDirs(home_ + "/.config",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(Pictures(), home_ + "/Bilder");
    setenv("XDG_CONFIG_HOME", (home_ + "/cfg").c_str(), 1);
    // The escaped quotes test the unquoting and the trailing CR tests the trimming. Once
    // XDG_CONFIG_HOME is set, this file is read instead of the one in HOME/.config.
    WriteUserDirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"/srv/photos \\\"new\\\"\"\r\n");
    EXPECT_EQ(Pictures(), "/srv/photos \"new\"");
    // A relative value is not a folder; the home fallback applies.
    WriteUserDirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"photos\"\n");
    EXPECT_EQ(Pictures(), home_ + "/Pictures");
}

TEST_F(SpecialFolders, SheenovaRootWins) {
    WriteUserDirs(home_ + "/.config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    setenv("SHEENOVA_ROOT", "/tmp/dry-run", 1);
    // The root wins even though user-dirs.dirs names another folder.
    EXPECT_EQ(Pictures(), "/tmp/dry-run/Pictures");
}

TEST_F(SpecialFolders, RuntimeFolderIsPrivateToTheUser) {
    setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
    const std::string runtime = home_ + "/sheenova";
    ASSERT_EQ(platform::RuntimeFolder(), runtime);
    struct stat st;
    ASSERT_EQ(stat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Made by someone else or open to others: refused, left as it is.
    ASSERT_EQ(chmod(runtime.c_str(), 0777), 0);
    // RuntimeFolder leaves an existing folder's mode as it is, so 0777 is refused, and 0750 is
    // refused too because group bits are set.
    EXPECT_EQ(platform::RuntimeFolder(), "");
    ASSERT_EQ(chmod(runtime.c_str(), 0750), 0);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
    EXPECT_EQ(platform::RuntimeFolder(), runtime);
    if (getuid() != 0) return;  // handing a folder to another user needs the administrator
    // Once the folder belongs to another uid, the owner check refuses it even with mode 0700.
    ASSERT_EQ(chown(runtime.c_str(), 4242, 4242), 0);
    EXPECT_EQ(platform::RuntimeFolder(), "");
}

}  // namespace
