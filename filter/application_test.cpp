#include "filter/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/ui_services.h"

namespace {

// Scripted message boxes and a pictures folder under a test root.
class ApplicationRun : public testing::Test {
  protected:
    void SetUp() override {
        const char* root = std::getenv("SHEENOVA_ROOT");
        if (root) savedRoot_ = root;
        setenv("SHEENOVA_ROOT", "/tmp/sheenova-root", 1);
    }
    void TearDown() override {
        if (savedRoot_)
            setenv("SHEENOVA_ROOT", savedRoot_->c_str(), 1);
        else
            unsetenv("SHEENOVA_ROOT");
    }
    static RunHost Run(int32_t width, int32_t height) {
        return {{10, 20, 10 + width, 20 + height}, &window_};
    }

    platform::ScriptedUi ui_;
    platform::ScopedUi scope_{&ui_};
    int globals_ = 0;
    static inline int window_ = 0;
    std::optional<std::string> savedRoot_;
};

TEST_F(ApplicationRun, OpenBuildsPathsAndBuffers) {
    Application app("/opt/Sheenova Shader");
    EXPECT_EQ(app.status, kStatusLoaded);
    app.textureCachePath = "/old/texture.png";
    app.environmentCachePath = "/old/sky.png";
    ASSERT_EQ(app.Open(&globals_, Run(40, 30)), 1);
    EXPECT_EQ(app.status, kStatusOpen);
    EXPECT_EQ(app.globals, &globals_);
    EXPECT_EQ(app.hostWindow, &window_);
    EXPECT_EQ(app.stateFile, "/opt/Sheenova Shader/Shader.as");
    EXPECT_EQ(app.styleFolder, "/opt/Sheenova Shader/Style");
    EXPECT_EQ(app.textureFolder, "/opt/Sheenova Shader/Texture");
    EXPECT_EQ(app.foregroundFolder, "/opt/Sheenova Shader/Foreground");
    EXPECT_EQ(app.helpFile, "/opt/Sheenova Shader/Shader.chm");
    EXPECT_EQ(app.picturesFolder, "/tmp/sheenova-root/Pictures");
    EXPECT_EQ(app.textureCachePath, "");
    EXPECT_EQ(app.environmentCachePath, "");
    ASSERT_TRUE(app.renderer && app.colour && app.mask && app.textureCache && app.environmentCache);
    EXPECT_EQ(app.colour->Width(), 40);
    EXPECT_EQ(app.colour->Height(), 30);
    EXPECT_EQ(app.colour->Depth(), 24);
    EXPECT_EQ(app.mask->Width(), 40);
    EXPECT_EQ(app.mask->Depth(), 8);
    EXPECT_FALSE(app.textureCache->HasContent());
    EXPECT_FALSE(app.environmentCache->HasContent());
    EXPECT_TRUE(ui_.shown.empty());

    app.Close();
    EXPECT_FALSE(app.renderer || app.colour || app.mask || app.textureCache || app.environmentCache);
    EXPECT_EQ(app.hostWindow, nullptr);
    EXPECT_EQ(app.status, kStatusOpen);
    EXPECT_EQ(app.stateFile, "/opt/Sheenova Shader/Shader.as") << "paths survive between runs";
}

TEST_F(ApplicationRun, EachOpenHasFreshBuffers) {
    Application app("/opt/s");
    ASSERT_EQ(app.Open(&globals_, Run(40, 30)), 1);
    app.colour->Fill24(1, 2, 3);
    app.textureCache->Create(8, 8, 24);
    app.Close();
    ASSERT_EQ(app.Open(&globals_, Run(20, 10)), 1);
    EXPECT_EQ(app.colour->Width(), 20);
    EXPECT_EQ(app.colour->Height(), 10);
    EXPECT_EQ(app.colour->Pixel(0, 0)[0], 0);
    EXPECT_FALSE(app.textureCache->HasContent());
    // An open without a close in between replaces the buffers too.
    ASSERT_EQ(app.Open(&globals_, Run(5, 6)), 1);
    EXPECT_EQ(app.mask->Width(), 5);
    EXPECT_EQ(app.mask->Height(), 6);
}

TEST_F(ApplicationRun, EmptyRectangleOrNoGlobalsAnswerZeroQuietly) {
    Application app("/opt/s");
    const RunHost runs[] = {
        {{0, 0, 0, 10}, nullptr},
        {{0, 0, 10, 0}, nullptr},
        {{5, 5, 4, 10}, nullptr},
        {{INT32_MAX, 0, INT32_MIN, 10}, nullptr},
    };
    for (const RunHost& run : runs)
        EXPECT_EQ(app.Open(&globals_, run), 0);
    EXPECT_EQ(app.Open(nullptr, Run(10, 10)), 0);
    EXPECT_EQ(app.status, kStatusLoaded);
    EXPECT_TRUE(ui_.shown.empty());
    EXPECT_FALSE(app.colour);
}

TEST_F(ApplicationRun, RefusesAModuleFolderThatPushesAPathPast255Bytes) {
    // "/Foreground" and "/Shader.chm" are the longest additions: 11 bytes.
    const std::string fits = "/" + std::string(243, 'f');
    Application ok(fits);
    EXPECT_EQ(ok.Open(&globals_, Run(4, 4)), 1);
    EXPECT_EQ(ok.foregroundFolder.size(), 255u);

    Application tooLong(fits + "g");
    EXPECT_EQ(tooLong.Open(&globals_, Run(4, 4)), 0);
    EXPECT_EQ(tooLong.status, kFailureStartUp);
    EXPECT_FALSE(tooLong.colour);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, "Error : Code:-777 Step:0");
}

TEST_F(ApplicationRun, OutOfMemoryDuringOpenIsReportedAndTheNextOpenRecovers) {
    Application app("/opt/s");
    // 700 million pixels square: no address space holds the colour buffer.
    EXPECT_EQ(app.Open(&globals_, Run(700000000, 700000000)), 0);
    EXPECT_EQ(app.status, kFailureOutOfMemory);
    // Rows too wide for the buffer's 32-bit stride cannot be had either.
    EXPECT_EQ(app.Open(&globals_, {{INT32_MIN, 0, INT32_MAX, 1}, nullptr}), 0);
    EXPECT_EQ(app.status, kFailureOutOfMemory);
    ASSERT_EQ(ui_.shown.size(), 2u);
    const platform::MessageRequest& box = ui_.shown[0];
    EXPECT_EQ(box.text, "Could not finish the action because of lack of memory");
    EXPECT_EQ(box.caption, "Sheenova-Shader");
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    app.Close();

    EXPECT_EQ(app.Open(&globals_, Run(3, 3)), 1);
    EXPECT_EQ(app.status, kStatusOpen);
}

TEST_F(ApplicationRun, ReportFailureShowsCodeAndStage) {
    Application app("/opt/s");
    app.ReportFailure(-20);
    ASSERT_EQ(app.Open(&globals_, Run(3, 3)), 1);
    app.renderer->stageCode = kStageShadow;
    app.ReportFailure(-555);
    EXPECT_EQ(app.status, -555);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[0].text, "Error : Code:-20 Step:0");
    EXPECT_EQ(ui_.shown[1].text, "Error : Code:-555 Step:1070");
    EXPECT_EQ(ui_.shown[1].caption, "Sheenova-Shader");
}

TEST_F(ApplicationRun, AllocationFailureThrowsMinusOneWhileTheObjectLives) {
    const std::new_handler before = std::get_new_handler();
    {
        Application app("/opt/s");
        const std::new_handler handler = std::get_new_handler();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler, before);
        try {
            handler();
            ADD_FAILURE() << "the handler returned";
        } catch (int code) {
            EXPECT_EQ(code, -1);
        }
    }
    EXPECT_EQ(std::get_new_handler(), before);
}

TEST_F(ApplicationRun, FindsTheFolderOfItsOwnFile) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    Application app;
    EXPECT_EQ(app.ModuleFolder(), platform::FolderPart(exe));
}

}  // namespace
