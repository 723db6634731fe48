// The Debian package as a user gets it: made by CPack from this build into a temporary folder, its file
// list and dependencies read with dpkg-deb, and shaderhost run from the extracted files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testdata/temp_folder.h"

namespace {

// Runs the command through the shell and gives its exit status, or -1 when it did not exit
// normally; callers mostly ignore it and check the files the command leaves.
int Shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class DebPackage : public testing::Test {
  protected:
    // Builds the package once for the whole suite: the heap TempFolder lives until
    // TearDownTestSuite, and every dpkg-deb result is written into it as a file the tests read,
    // with CPack's own output kept in cpack.log.
    static void SetUpTestSuite() {
        folder = new TempFolder;
        const TempFolder& dir = *folder;
        Shell("cpack -G DEB --config '" SHEENOVA_BUILD_DIR "/CPackConfig.cmake' -B '" + dir.Path() + "' >'" +
              (dir / "cpack.log") + "' 2>&1");
        // The package name is not predicted here; the last .deb found in the folder is taken.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().extension() == ".deb") deb = entry.path();
        // With no package the dpkg-deb steps are skipped, and every test then fails in SetUp,
        // printing the CPack log.
        if (deb.empty()) return;
        Shell("dpkg-deb -c '" + deb + "' >'" + (dir / "contents") + "'");
        // With a field name, -f prints only that control field, here the Depends line.
        Shell("dpkg-deb -f '" + deb + "' Depends >'" + (dir / "depends") + "'");
        Shell("dpkg-deb -x '" + deb + "' '" + (dir / "root") + "'");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(deb.empty()) << ReadFile(*folder / "cpack.log"); }

    static TempFolder* folder;
    static std::string deb;
};

TempFolder* DebPackage::folder = nullptr;
std::string DebPackage::deb;

TEST_F(DebPackage, IsNamedAndHoldsEveryPartWhereItBelongs) {
    EXPECT_EQ(std::filesystem::path(deb).filename(), "sheenova-shader_1.0_amd64.deb");
    const std::string contents = ReadFile(*folder / "contents");
    // Each entry is searched as a substring of the dpkg-deb -c listing; the first entry is how
    // that listing shows a symbolic link, so it checks both the link and its relative target.
    // Parts of the optional bridges are expected only when their macros are defined.
    for (const char* path : {
             "./usr/bin/shaderhost -> ../lib/sheenova-shader/shaderhost",
             "./usr/lib/sheenova-shader/shaderhost",
             "./usr/lib/sheenova-shader/shader.8bf",
             "./usr/lib/sheenova-shader/Rastra.dl",
             "./usr/lib/sheenova-shader/Shader.html",
             "./usr/lib/sheenova-shader/Style/Gold.as",
             "./usr/lib/sheenova-shader/Style/Metals.ass",
             "./usr/lib/sheenova-shader/Texture/Marble.png",
             "./usr/lib/sheenova-shader/Foreground/Sky.png",
             "./usr/share/man/man1/shaderhost.1.gz",
             "./usr/share/doc/sheenova-shader/copyright",
             "./usr/share/doc/sheenova-shader/changelog.gz",
#ifdef SHEENOVA_GIMP_BRIDGE
             SHEENOVA_GIMP_BRIDGE,
#endif
#ifdef SHEENOVA_GEGL_OPERATION
             "./usr/lib/x86_64-linux-gnu/gegl-0.4/sheenova-shader.so",
#endif
         })
        EXPECT_NE(contents.find(path), std::string::npos) << path << " is missing:\n" << contents;
    // Nothing a test or a demo leaves in the build folder.
    for (const char* stray : {"Shader.as", "/objects/", "Thumbnail", "_test"})
        EXPECT_EQ(contents.find(stray), std::string::npos) << stray << " is packed:\n" << contents;
}

TEST_F(DebPackage, DependsOnTheLibrariesItLinks) {
    const std::string depends = ReadFile(*folder / "depends");
    // These are substring checks, so a name also matches when the Depends line adds a version
    // constraint, e.g. "libc6 (>= 2.34)".
    for (const char* package : {
             "libc6",
             "libstdc++6",
             "libpng16-16",
             "libjpeg62-turbo",
             "libtiff6",
#ifdef SHEENOVA_GUI_BUILD
             "libqt6widgets6",
#endif
#ifdef SHEENOVA_GIMP_BRIDGE
             SHEENOVA_GIMP_LIBRARY,
#endif
#ifdef SHEENOVA_GEGL_OPERATION
             "libgegl-0.4-0",
#endif
         })
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
}

// Runs the extracted shaderhost with DISPLAY removed and SHEENOVA_ROOT pointed into the temporary
// folder; the style is asked for as "gold" while the shipped file is Gold.as, so the name lookup
// must find it despite the case.
TEST_F(DebPackage, ShaderhostRunsFromTheExtractedFiles) {
    const TempFolder& dir = *folder;
    const std::string root = dir / "root";
    // The example object of the build, shaded with a shipped style found by name in the extracted folder.
    const std::string command = "env -u DISPLAY SHEENOVA_ROOT='" + (dir / "user") + "' '" + root +
                                "/usr/bin/shaderhost' apply --style gold '" SHEENOVA_BUILD_DIR
                                "/demo/Object.png' '" +
                                (dir / "out.png") + "' 2>'" + (dir / "err") + "'";
    EXPECT_EQ(Shell(command), 0) << ReadFile(dir / "err");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out.png"));
    // grep -q exits 0 only when some line of the styles listing contains the extracted Style
    // folder.
    EXPECT_EQ(Shell("'" + root + "/usr/bin/shaderhost' styles | grep -q '" + root +
                    "/usr/lib/sheenova-shader/Style'"),
              0);
}

}  // namespace
