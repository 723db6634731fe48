// The installation package installed with Installer --unattended into a sandbox root.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/test_root.h"
#include "testdata/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome Execute(const std::string& command) {
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> Items(const std::string& file, const std::string& list) {
    const platform::ProfileDocument doc = platform::CachedProfile(file);
    std::vector<std::string> items;
    const int count = doc.GetInt(list, "NumberOfItem", 0);
    for (int n = 1; n <= count; ++n)
        items.push_back(doc.GetString(list, "Item" + std::to_string(n), ""));
    return items;
}

// Every file below a folder with its content. Folders are left out: starting the setup program makes
// the special folders that are missing, in test runs too.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    return files;
}

std::string Neutral(std::string text, const std::string& root) {
    for (std::size_t at; (at = text.find(root)) != std::string::npos;)
        text.replace(at, root.size(), "ROOT");
    return text;
}

// A sandbox root holding a copy of the package (test runs write their logs beside the script).
class PackageInstall : public testing::Test {
  protected:
    void SetUp() override {
        package = root.Path() + "/package";
        fs::copy(SHEENOVA_BIN_DIR "/../package", package, fs::copy_options::recursive);
        install = root.Path() + "/opt/Sheenova-Shader";
    }
    Outcome Install(const char* options = "") {
        return Execute("'" + package + "/Installer' --unattended " + options + " 2>&1");
    }
    platform::TestRoot root;
    std::string package, install;
};

TEST_F(PackageInstall, InstallsTheProductThatThenShadesAPicture) {
    const Outcome run = Install();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(">OK\n"), std::string::npos);

    const std::vector<std::string> files = Items(package + "/Installer.ini", "File");
    ASSERT_GT(files.size(), 20u);
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(install + "/" + name), ReadFile(package + "/" + name)) << name;
    EXPECT_EQ(Items(install + "/Shader.tl1", "File"), files) << "the log lists exactly the copied files";
    for (const char* support : {"UnInstaller", "UnInstaller.txt", "Rastra.dl"})
        EXPECT_TRUE(fs::exists(install + "/" + support)) << support;

    platform::RegistryKey uninstall;
    ASSERT_TRUE(uninstall.Open(platform::RegistryHive::LocalMachine,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sheenova-Shader"));
    std::string location;
    EXPECT_TRUE(uninstall.ReadString("InstallLocation", location));
    EXPECT_EQ(location, install);
    platform::RegistryKey user;
    ASSERT_TRUE(user.Open(platform::RegistryHive::CurrentUser, "SOFTWARE\\Sheenova\\Shader"));
    std::uint32_t firstRun = 0;
    EXPECT_TRUE(user.ReadNumber("FirstRun", firstRun));
    EXPECT_EQ(firstRun, 1u);

    const std::vector<std::string> links = Items(install + "/Shader.tl1", "Shortcut");
    ASSERT_EQ(links.size(), 2u);
    for (const std::string& link : links) {
        EXPECT_EQ(link.rfind(root.Path(), 0), 0u) << link;
        EXPECT_NE(ReadFile(link).find("Exec=xdg-open \"" + install + "/Shader.html\""), std::string::npos)
            << link;
    }

    const std::string shaded = root.Path() + "/shaded.png";
    const Outcome shade =
        Execute("'" + install + "/shaderhost' apply --style '" + install + "/Style/Gold.as' '" +
                SHEENOVA_BIN_DIR "/../demo/Object.png' '" + shaded + "' 2>&1");
    EXPECT_EQ(shade.status, 0) << shade.output;
    EXPECT_GT(fs::file_size(shaded), 1000u);
}

TEST_F(PackageInstall, TestRunPrintsTheSameLogAndWritesOnlyItsLogs) {
    platform::TestRoot other;
    const std::string realPackage = other.Path() + "/package";
    fs::copy(package, realPackage, fs::copy_options::recursive);
    const Outcome real = Execute("'" + realPackage + "/Installer' --unattended 2>&1");
    ASSERT_EQ(real.status, 0) << real.output;
    setenv("SHEENOVA_ROOT", root.Path().c_str(), 1);

    const auto before = Files(root.Path());
    const Outcome dry = Install("--test");
    ASSERT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(Neutral(dry.output, root.Path()), Neutral(real.output, other.Path()));
    auto after = Files(root.Path());
    EXPECT_EQ(after.erase(package + "/Installer.pl1"), 1u);
    EXPECT_EQ(after.erase(package + "/Shader.tl1"), 1u);
    EXPECT_EQ(after, before);
}

}  // namespace
