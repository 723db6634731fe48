#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/system_folders.h"
#include "platform/test_root.h"
#include "testdata/temp_folder.h"

namespace {

using platform::RegistryHive;
using platform::RegistryKey;

// "v" and the number (built by appending: GCC 12 warns wrongly about literal + temporary).
std::string ValueName(std::uint32_t i) {
    std::string name = "v";
    name += std::to_string(i);
    return name;
}

class Registry : public testing::Test {
  protected:
    platform::TestRoot root_;
};

TEST_F(Registry, ValuesRoundTripThroughTheHiveFile) {
    EXPECT_EQ(platform::HivePath(RegistryHive::LocalMachine),
              root_.Path() + "/registry/HKEY_LOCAL_MACHINE.hive");

    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryHive::LocalMachine, "SOFTWARE\\Vendor\\Product"));
    ASSERT_TRUE(key.Create(RegistryHive::LocalMachine, "SOFTWARE\\Vendor\\Product"));
    const std::string odd = "a \"quoted\" 100% value\r\nline two \x01 日本語";
    EXPECT_TRUE(key.WriteString("Path", "/opt/first"));
    EXPECT_TRUE(key.WriteString("Path", "/opt/second"));  // replaced, not doubled
    EXPECT_TRUE(key.WriteString("Odd \"name\"", odd));
    EXPECT_TRUE(key.WriteString("", "default value"));
    EXPECT_TRUE(key.WriteNumber("MajorVer", 0xFFFFFFFEu));
    EXPECT_TRUE(key.WriteString("Long", std::string(256, 'x')));

    // Paths and names are found whatever their case; the hives are separate.
    RegistryKey again;
    ASSERT_TRUE(again.Open(RegistryHive::LocalMachine, "\\software\\VENDOR\\product\\"));
    EXPECT_FALSE(RegistryKey().Open(RegistryHive::CurrentUser, "SOFTWARE\\Vendor\\Product"));
    std::string text;
    std::uint32_t number = 0;
    EXPECT_TRUE(again.ReadString("PATH", text));
    EXPECT_EQ(text, "/opt/second");
    EXPECT_TRUE(again.ReadString("odd \"NAME\"", text));
    EXPECT_EQ(text, odd);
    EXPECT_TRUE(again.ReadString("", text));
    EXPECT_EQ(text, "default value");
    EXPECT_TRUE(again.ReadNumber("majorver", number));
    EXPECT_EQ(number, 0xFFFFFFFEu);
    EXPECT_FALSE(again.ReadString("MajorVer", text));  // a number is not a string
    EXPECT_FALSE(again.ReadNumber("Path", number));
    EXPECT_FALSE(again.ReadString("Long", text));  // longer than a reader's buffer
    EXPECT_FALSE(again.ReadString("Missing", text));
    EXPECT_EQ(again.ValueNames().size(), 5u);

    RegistryKey parent;
    ASSERT_TRUE(parent.Open(RegistryHive::LocalMachine, "Software"));
    EXPECT_EQ(parent.SubKeyNames(), std::vector<std::string>{"Vendor"});

    EXPECT_TRUE(again.DeleteValue("path"));
    EXPECT_FALSE(again.DeleteValue("Path"));
    EXPECT_FALSE(key.HasValue("Path"));

    // Plain text, one value a line.
    const std::string hive = ReadFile(platform::HivePath(RegistryHive::LocalMachine));
    EXPECT_EQ(hive.rfind("# sheenova registry hive 1\n", 0), 0u);
    EXPECT_NE(
        hive.find("\n[SOFTWARE\\Vendor\\Product]\n\"Odd %22name%22\"=\"a %22quoted%22 100%25 value%0D%0A"
                  "line two %01 日本語\"\n\"\"=\"default value\"\n\"MajorVer\"=dword:FFFFFFFE\n"),
        std::string::npos)
        << hive;
}

TEST_F(Registry, KeyWithSubKeysIsNotDeleted) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryHive::CurrentUser, "A\\B\\C"));
    ASSERT_TRUE(key.WriteString("v", "1"));
    RegistryKey b;
    ASSERT_TRUE(b.Open(RegistryHive::CurrentUser, "a\\b"));
    ASSERT_TRUE(b.WriteString("w", "2"));

    EXPECT_FALSE(platform::DeleteRegistryKey(RegistryHive::CurrentUser, "A\\B"));
    EXPECT_FALSE(platform::DeleteRegistryKey(RegistryHive::CurrentUser, ""));
    EXPECT_TRUE(b.HasValue("w"));
    EXPECT_TRUE(b.DeleteSubKey("c"));             // goes with its values
    EXPECT_FALSE(key.WriteString("v", "again"));  // a deleted key takes no values
    EXPECT_FALSE(b.DeleteSubKey("C"));
    EXPECT_TRUE(platform::DeleteRegistryKey(RegistryHive::CurrentUser, "A\\B"));
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "A\\B"));
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryHive::CurrentUser, "A"));
    ASSERT_TRUE(key.Create(RegistryHive::CurrentUser, "A\\B\\C"));
    EXPECT_FALSE(key.HasValue("v"));  // a new key starts empty
}

TEST_F(Registry, LeftoverTemporaryFileNeverReplacesTheHive) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryHive::CurrentUser, "Keep"));
    ASSERT_TRUE(key.WriteString("v", "kept"));
    const std::string leftover = root_.Path() + "/registry/HKEY_CURRENT_USER.hive.tmp-AbC123";
    std::ofstream(leftover) << "# sheenova registry hive 1\n[Keep]\n\"v\"=\"half writ";

    std::string text;
    EXPECT_TRUE(key.ReadString("v", text));
    EXPECT_EQ(text, "kept");
    ASSERT_TRUE(key.WriteString("w", "new"));
    EXPECT_TRUE(key.ReadString("v", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(std::ifstream(leftover).good());  // cleared by the next change
}

TEST_F(Registry, AHiveThatCannotBeReadIsNeverReplaced) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryHive::CurrentUser, "Software\\Keep"));
    const std::string hive = platform::HivePath(RegistryHive::CurrentUser);
    // The hive's name leads somewhere that cannot be read as a hive (a link to a folder): a change
    // must fail rather than replace it with a hive holding only the change.
    ASSERT_EQ(std::rename(hive.c_str(), (hive + ".saved").c_str()), 0);
    ASSERT_EQ(symlink(root_.Path().c_str(), hive.c_str()), 0);
    RegistryKey other;
    EXPECT_FALSE(other.Create(RegistryHive::CurrentUser, "Software\\New"));
    struct stat info;
    ASSERT_EQ(lstat(hive.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(Registry, AHiveReachedThroughALinkIsChangedWhereItLies) {
    // The user keeps the hive elsewhere and links it in: a change lands in that file, the link stays.
    const std::string hive = platform::HivePath(RegistryHive::CurrentUser);
    const std::string elsewhere = root_.Path() + "/elsewhere.hive";
    ASSERT_TRUE(platform::MakeFolders(platform::RegistryFolder()));
    std::ofstream(elsewhere) << "# sheenova registry hive 1\n[Software]\n";
    ASSERT_EQ(symlink(elsewhere.c_str(), hive.c_str()), 0);
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryHive::CurrentUser, "Software\\Linked"));
    ASSERT_TRUE(key.WriteString("v", "through the link"));
    struct stat info;
    ASSERT_EQ(lstat(hive.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::ifstream in(elsewhere);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"v\"=\"through the link\""), std::string::npos);

    // A hive marked read-only is never changed.
    ASSERT_EQ(chmod(elsewhere.c_str(), 0444), 0);
    EXPECT_FALSE(key.WriteString("v", "changed"));
    std::string value;
    EXPECT_TRUE(key.ReadString("v", value));
    EXPECT_EQ(value, "through the link");
}

TEST_F(Registry, KilledWriterLeavesAWholeHive) {
    // A child writes numbered values one after the other and is killed at some moment; the hive must
    // then hold exactly the values 0..n-1 for some n, never a broken or emptied file.
    for (int round = 0; round < 5; ++round) {
        const std::string path = "Crash\\Round" + std::to_string(round);
        {
            RegistryKey seed;
            ASSERT_TRUE(seed.Create(RegistryHive::CurrentUser, path));
            ASSERT_TRUE(seed.WriteNumber("v0", 0));
        }
        // The child says on a pipe when its first value is written and stops at a failed write, so that
        // the hive is only judged when writes really happened.
        int written[2];
        ASSERT_EQ(pipe(written), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(written[0]);
            RegistryKey key;
            if (!key.Open(RegistryHive::CurrentUser, path)) _exit(1);
            for (std::uint32_t i = 1;; ++i) {
                if (!key.WriteNumber(ValueName(i), i)) _exit(2);
                if (i == 1 && write(written[1], "1", 1) != 1) _exit(3);
            }
        }
        close(written[1]);
        char first = 0;
        const bool wroteOne = read(written[0], &first, 1) == 1;
        close(written[0]);
        if (wroteOne) usleep(7000 * round);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(wroteOne) << "the writer failed: exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped before it was killed";

        RegistryKey key;
        ASSERT_TRUE(key.Open(RegistryHive::CurrentUser, path));
        const std::size_t n = key.ValueNames().size();
        EXPECT_GE(n, 2u);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t v = 99;
            EXPECT_TRUE(key.ReadNumber(ValueName(i), v));
            EXPECT_EQ(v, i);
        }
        ASSERT_TRUE(RegistryKey().Open(RegistryHive::CurrentUser, "Crash\\Round0"));  // earlier rounds kept
    }
}

}  // namespace
