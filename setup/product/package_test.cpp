// The installation package installed with Installer --unattended into a sandbox root, and removed again
// with the removal program it installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "filter/product_version.h"
#include "platform/registry.h"
#include "platform/system_folders.h"
#include "platform/test_root.h"
#include "setup/installer/install_probe.h"
#include "testdata/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The result of one shell command: `status` stays -1 when the command could not be started or did
// not end by exiting.
struct Outcome {
    int status = -1;
    std::string output;
};

// Runs `command` through the shell and returns everything it printed on standard output; callers
// append 2>&1 so that error messages land in the same text the assertions search.
Outcome Execute(const std::string& command) {
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reading continues until fread returns 0, so output of any length is kept whole.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status: only a normal exit yields its exit code, and a command killed by
    // a signal leaves -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A sandbox root holding a copy of the package (test runs write their logs beside the script).
class PackageInstall : public testing::Test {
  protected:
    // Each test gets a fresh sandbox and its own copy of the package, so logs written beside the
    // script by one test never reach another.
    void SetUp() override {
        package = root.Path() + "/package";
        fs::copy(SHEENOVA_BIN_DIR "/../package", package, fs::copy_options::recursive);
        // The folder inside the sandbox where the tests expect the default choice to install the
        // product.
        install = root.Path() + "/opt/Sheenova-Shader";
    }
    // `options` goes into the command line unquoted, so it may hold several words such as
    // "--select 2", while the package path is single-quoted.
    Outcome Install(const char* options = "") {
        return Execute("'" + package + "/Installer' --unattended " + options + " 2>&1");
    }
    bool HasBridge() const { return fs::exists(package + "/Sheenova-Shader"); }
    bool HasOperation() const { return fs::exists(package + "/sheenova-shader.so"); }
    // shaderhost, then GIMP where the bridge was built, then GIMP and GEGL where the operation was.
    int Choices() const { return 1 + HasBridge() + HasOperation(); }
    platform::TestRoot root;
    std::string package, install;
};

TEST_F(PackageInstall, InstallsTheProductThatThenShadesAPicture) {
    const Outcome run = Install();
    ASSERT_EQ(run.status, 0) << run.output;
    // A successful pass prints a line reading >OK.
    EXPECT_NE(run.output.find(">OK\n"), std::string::npos);

    // The script's own File list is the reference; requiring more than 20 entries guards against
    // an empty or cut-short list.
    const std::vector<std::string> files = LogItems(package + "/Installer.ini", "File");
    ASSERT_GT(files.size(), 20u);
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(install + "/" + name), ReadFile(package + "/" + name)) << name;
    // Vector equality: the title log must list the same names in the same order as the script.
    EXPECT_EQ(LogItems(install + "/Shader.tl1", "File"), files) << "the log lists exactly the copied files";
    for (const char* support : {"UnInstaller", "UnInstaller.txt", "Rastra.dl"})
        EXPECT_TRUE(fs::exists(install + "/" + support)) << support;

    // Registry keys are read through the platform layer by their Windows-style paths; the
    // uninstall entry must point at the sandbox install folder.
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
    // The script's version value is the product's (MajorVer.MinorVer with two decimals).
    std::string version;
    EXPECT_TRUE(user.ReadString("Version", version));
    const std::string product = kProductVersion;
    const std::string minor = product.substr(product.find('.') + 1);
    // Worked example: product "2.5" gives minor "5", one digit, so the expected value is "2.05";
    // product "2.15" stays "2.15".
    EXPECT_EQ(version, product.substr(0, product.find('.')) + (minor.size() < 2 ? ".0" : ".") + minor);

    const std::vector<std::string> links = LogItems(install + "/Shader.tl1", "Shortcut");
    ASSERT_EQ(links.size(), 2u);
    for (const std::string& link : links) {
        // rfind at position 0 is a prefix test: every shortcut must lie inside the sandbox root.
        EXPECT_EQ(link.rfind(root.Path(), 0), 0u) << link;
        EXPECT_NE(ReadFile(link).find("Exec=xdg-open \"" + install + "/Shader.html\""), std::string::npos)
            << link;
    }

    // shaderhost on the PATH: a link in the command folder (the administrator's for everybody), which
    // runs the installed program by its name.
    const std::string commands = root.Path() + (geteuid() == 0 ? "/usr/local/bin" : "/.local/bin");
    // geteuid 0 means the test runs as root, which selects the system-wide command folder; the
    // Command list must name exactly one link there.
    EXPECT_EQ(LogItems(install + "/Shader.tl1", "Command"),
              (std::vector<std::string>{commands + "/shaderhost"}));
    EXPECT_EQ(fs::read_symlink(commands + "/shaderhost"), install + "/shaderhost");
    const std::string shaded = root.Path() + "/shaded.png";
    // Only the command folder is put ahead of PATH, so shaderhost is found by name through the
    // installed link; a result above 1000 bytes shows a picture was written.
    const Outcome shade = Execute("PATH='" + commands + "':\"$PATH\" shaderhost apply --style Gold '" +
                                  SHEENOVA_BIN_DIR "/../demo/Object.png' '" + shaded + "' 2>&1");
    EXPECT_EQ(shade.status, 0) << shade.output;
    EXPECT_GT(fs::file_size(shaded), 1000u);
}

// A --test run is compared with a real run made in a second sandbox: the printed logs must match
// once each root is stripped from them.
TEST_F(PackageInstall, TestRunPrintsTheSameLogAndWritesOnlyItsLogs) {
    platform::TestRoot other;
    const std::string realPackage = other.Path() + "/package";
    fs::copy(package, realPackage, fs::copy_options::recursive);
    const Outcome real = Execute("'" + realPackage + "/Installer' --unattended 2>&1");
    ASSERT_EQ(real.status, 0) << real.output;
    // setenv changes this test process's environment, which every command started afterwards
    // inherits.
    setenv("SHEENOVA_ROOT", root.Path().c_str(), 1);

    const auto before = FilesBelow(root.Path());
    const Outcome dry = Install("--test");
    ASSERT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(WithoutRoot(dry.output, root.Path()), WithoutRoot(real.output, other.Path()));
    auto after = FilesBelow(root.Path());
    // erase returns 1 only when the entry existed, so the dry run must have written exactly these
    // two logs; with them removed the tree must equal the earlier snapshot.
    EXPECT_EQ(after.erase(package + "/Installer.pl1"), 1u);
    EXPECT_EQ(after.erase(package + "/Shader.tl1"), 1u);
    EXPECT_EQ(after, before);
}

TEST_F(PackageInstall, TheGimpChoiceInstallsTheBridgeIntoGimpsPlugInFolderOnlyWhereGimpIsFound) {
    if (!HasBridge()) GTEST_SKIP() << "this build has no GIMP bridge";
    const std::string plugIn = root.Path() + "/usr/lib/gimp/2.0/plug-ins/Sheenova-Shader";
    // Exit code 1 is the unattended run stopping before its pass, here because no GIMP is present
    // in the sandbox.
    const Outcome missing = Install("--select 2");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("the host program of \"GIMP 2.10\" was not found"), std::string::npos)
        << missing.output;
    EXPECT_FALSE(fs::exists(plugIn));
    // One past the last choice, for example "--select 4" with three choices, must fail with a
    // message naming that same number.
    const std::string past = "--select " + std::to_string(Choices() + 1);
    const Outcome beyond = Install(past.c_str());
    EXPECT_EQ(beyond.status, 1);
    EXPECT_NE(beyond.output.find("no Select choice " + std::to_string(Choices() + 1)), std::string::npos)
        << beyond.output;

    // A file named gimp-2.10 in the sandbox's usr/bin is what lets the same choice succeed on the
    // next run.
    platform::MakeFolders(root.Path() + "/usr/bin");
    WriteFile(root.Path() + "/usr/bin/gimp-2.10", "#!/bin/sh\n");
    const Outcome run = Install("--select 2");
    ASSERT_EQ(run.status, 0) << run.output;
    // GIMP runs the plug-in named like its folder; the module and its library lie beside it.
    for (const char* name : {"Sheenova-Shader", "shader.8bf", "Rastra.dl", "Style/Gold.as"})
        EXPECT_TRUE(fs::exists(plugIn + "/" + name)) << name;
    // The plug-in program must keep the owner's execute bit after copying.
    EXPECT_TRUE((fs::status(plugIn + "/Sheenova-Shader").permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
    // The plug-in folder gets its own title log, which must name the plug-in program.
    const std::vector<std::string> logged = LogItems(plugIn + "/Shader.tl1", "File");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Sheenova-Shader"), logged.end());
    EXPECT_FALSE(fs::exists(install)) << "nothing went to the stand-alone folder";
}

#ifdef SHEENOVA_GEGL_PLUG_INS
TEST_F(PackageInstall, TheGeglChoiceInstallsTheOperationWhereGeglFindsItOnlyWhereGeglIsFound) {
    if (!HasOperation()) GTEST_SKIP() << "this build has no GEGL operation";
    // The GEGL choice is always the last one, so its number equals Choices().
    const std::string choice = "--select " + std::to_string(Choices());
    const std::string folder = root.Path() + SHEENOVA_GEGL_PLUG_INS "/Sheenova-Shader";
    const Outcome missing = Install(choice.c_str());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("the host program of \"GIMP and GEGL\" was not found"), std::string::npos)
        << missing.output;
    EXPECT_FALSE(fs::exists(folder));

    platform::MakeFolders(root.Path() + "/usr/bin");
    WriteFile(root.Path() + "/usr/bin/gegl", "#!/bin/sh\n");
    const Outcome run = Install(choice.c_str());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"sheenova-shader.so", "shader.8bf", "Rastra.dl", "Style/Gold.as"})
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(install)) << "nothing went to the stand-alone folder";

    // GEGL looks through its plug-in folder's sub-folders: the user's one stands in for the system's.
    const std::string data = root.Path() + "/data";
    platform::MakeFolders(data + "/gegl-0.4");
    // The link makes the installed plug-in folder's parent appear as gegl-0.4/plug-ins under the
    // XDG_DATA_HOME given to gegl below.
    fs::create_directory_symlink(fs::path(folder).parent_path(), data + "/gegl-0.4/plug-ins");
    const std::string shaded = root.Path() + "/gegl.png";
    const Outcome shade =
        Execute("env XDG_DATA_HOME='" + data + "' gegl '" SHEENOVA_BIN_DIR "/../demo/Object.png' -o '" +
                shaded + "' -- sheenova:shader style=Gold 2>&1");
    // gegl exits 0 and writes its input when an operation is missing: its messages tell.
    EXPECT_EQ(shade.status, 0) << shade.output;
    // Either message means the operation did not load, even though gegl exited with 0.
    for (const char* failure : {"No such op", "sheenova:shader:"})
        EXPECT_EQ(shade.output.find(failure), std::string::npos) << shade.output;
    EXPECT_TRUE(fs::exists(shaded)) << shade.output;
}
#endif

// Every file below the sandbox but the registry hives and the runtime folder (lock files).
std::map<std::string, std::string> ProductFiles(const std::string& root) {
    auto files = FilesBelow(root);
    // Dropping everything under registry/ and run/ leaves only the files; the registry is checked
    // separately through the platform layer.
    std::erase_if(files, [&](const auto& file) {
        return file.first.rfind(root + "/registry/", 0) == 0 || file.first.rfind(root + "/run/", 0) == 0;
    });
    return files;
}

// Install, dry-run the removal, then remove for real: the sandbox's files and registry must end as
// they began.
TEST_F(PackageInstall, TheInstalledRemovalProgramTakesTheProductAway) {
    const auto before = ProductFiles(root.Path());
    ASSERT_EQ(Install().status, 0);
    const auto installed = ProductFiles(root.Path());
    const std::string removal = "'" + install + "/UnInstaller' --unattended";

    const Outcome dry = Execute(removal + " --test 2>&1");
    ASSERT_EQ(dry.status, 0) << dry.output;
    // The dry run lists each file on its own line and ends by naming the removal program it would
    // have deleted after exiting.
    EXPECT_NE(dry.output.find("\nshader.8bf\n"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("\nRequire delete UnInstaller\n"), std::string::npos);
    // Map equality covers both names and contents, so a dry run may neither delete nor rewrite any
    // file.
    EXPECT_EQ(ProductFiles(root.Path()), installed) << "a dry run deletes nothing";

    const Outcome real = Execute(removal + " 2>&1");
    ASSERT_EQ(real.status, 0) << real.output;
    // The program and its folder go after it has ended.
    for (int i = 0; i < 250 && fs::exists(install); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above waits up to 250 × 20 ms, that is 5 s, because the removal program and its
    // folder go only after it has exited.
    EXPECT_FALSE(fs::exists(install));
    EXPECT_EQ(ProductFiles(root.Path()), before);
    EXPECT_FALSE(platform::RegistryKeyExists(
        platform::RegistryHive::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sheenova-Shader"));
    // The whole company key must be gone, not only the product's subkey.
    EXPECT_FALSE(platform::RegistryKeyExists(platform::RegistryHive::CurrentUser, "SOFTWARE\\Sheenova"));
}

}  // namespace
