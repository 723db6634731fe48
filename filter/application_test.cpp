/*
 * Exercises Application and ModuleAllocationScope through a fixture that points SHEENOVA_ROOT at a
 * fixed test folder and collects message boxes in a scripted UI instead of showing them. Runs are
 * opened and closed to check data paths, buffer sizes, quiet refusals and reported failures, with
 * the status each leaves behind. Further tests check which new-handler each thread meets inside
 * and outside a module call, including the renderer's worker threads. The last tests check where
 * StateFilePath and ThumbnailCacheFolder put settings and thumbnail caches: beside a writable
 * folder, or under the user's own data folder.
 */
#include "filter/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "filter/state_file.h"
#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/test_root.h"
#include "platform/thread_count.h"
#include "platform/ui_services.h"
#include "testdata/as_ordinary_user.h"

namespace {

// Scripted message boxes and a pictures folder under a test root.
class ApplicationRun : public testing::Test {
  protected:
    void SetUp() override {
        // The previous value is kept so TearDown can put it back, or remove the variable if there
        // was none.
        const char* root = std::getenv("SHEENOVA_ROOT");
        if (root) savedRoot_ = root;
        // The pictures folder is looked up under this root, which gives the
        // "/tmp/sheenova-root/Pictures" that Open is expected to find.
        setenv("SHEENOVA_ROOT", "/tmp/sheenova-root", 1);
    }
    void TearDown() override {
        if (savedRoot_)
            setenv("SHEENOVA_ROOT", savedRoot_->c_str(), 1);
        else
            unsetenv("SHEENOVA_ROOT");
    }
    // The rectangle starts at (10, 20), so Open must subtract left and top rather than read right
    // and bottom as sizes. The static window's address stands for the host's parent window.
    static RunHost Run(int32_t width, int32_t height) {
        return {{10, 20, 10 + width, 20 + height}, &window_};
    }

    platform::ScriptedUi ui_;
    // Declared after ui_, so it is destroyed before ui_ and never points at a dead object.
    platform::ScopedUi scope_{&ui_};
    int globals_ = 0;
    static inline int window_ = 0;
    std::optional<std::string> savedRoot_;
};

TEST_F(ApplicationRun, OpenBuildsPathsAndBuffers) {
    Application app("/opt/Sheenova Shader");
    EXPECT_EQ(app.status, kStatusLoaded);
    // Stale cache paths from an earlier run, which Open must clear.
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

    // Close drops the engine, the buffers and the window, but the status and the data paths stay.
    app.Close();
    EXPECT_FALSE(app.renderer || app.colour || app.mask || app.textureCache || app.environmentCache);
    EXPECT_EQ(app.hostWindow, nullptr);
    EXPECT_EQ(app.status, kStatusOpen);
    EXPECT_EQ(app.stateFile, "/opt/Sheenova Shader/Shader.as") << "paths survive between runs";
}

TEST_F(ApplicationRun, EachOpenHasFreshBuffers) {
    Application app("/opt/s");
    ASSERT_EQ(app.Open(&globals_, Run(40, 30)), 1);
    // The colour buffer is dirtied and the texture cache given content, so the next Open must
    // visibly replace both.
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

// Open checks globals and the rectangle before its try block, so these refusals neither show a box
// nor change the status.
TEST_F(ApplicationRun, EmptyRectangleOrNoGlobalsAnswerZeroQuietly) {
    Application app("/opt/s");
    // Zero width, zero height, right left of left, and a pair whose difference would overflow 32
    // bits. RunSize works in 64 bits, so the last one becomes a width of about -2^32 rather than
    // wrapping.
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

    // One more byte gives a 256-byte path. BuildPaths then fails before the renderer exists, which
    // is why the message shows Step:0 with code -777.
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

    // A failed open leaves nothing behind that keeps the next run from opening.
    EXPECT_EQ(app.Open(&globals_, Run(3, 3)), 1);
    EXPECT_EQ(app.status, kStatusOpen);
}

TEST_F(ApplicationRun, ReportFailureShowsCodeAndStage) {
    Application app("/opt/s");
    // Without an engine the step shown is 0; after Open the step is the renderer's stageCode.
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

int g_hostHandlerCalls = 0;
// A host's handler that counts its calls and then gives up with std::bad_alloc, as a handler that
// frees nothing must.
void HostHandler() {
    ++g_hostHandlerCalls;
    throw std::bad_alloc();
}

// What a new-handler does when called on a thread: the code it throws, or 0 for std::bad_alloc.
int Outcome(std::new_handler handler) {
    try {
        handler();
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // 99 marks a handler that returned without throwing, which none of these handlers should do.
    return 99;  // returned
}

TEST_F(ApplicationRun, AllocationFailuresThrowMinusOneOnlyInsideTheModulesWork) {
    struct Case {
        const char* what;
        std::new_handler host;  // the host's handler before the call
        int otherThread;        // what another thread of the host meets meanwhile
        int hostCalls;
    };
    const Case cases[] = {
        {"a host without a handler", nullptr, 0, 0},
        {"a host with its own handler", HostHandler, 0, 1},
    };
    const std::new_handler before = std::get_new_handler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_hostHandlerCalls = 0;
        // Each case starts from the host's handler as it would be before a call into the module.
        std::set_new_handler(c.host);
        {
            // The application object alone leaves the process's handler alone.
            Application app("/opt/s");
            EXPECT_EQ(std::get_new_handler(), c.host);
        }
        {
            // The first live scope installs the module's handler and remembers the host's one to
            // restore later.
            const ModuleAllocationScope call;
            const std::new_handler handler = std::get_new_handler();
            ASSERT_NE(handler, nullptr);
            ASSERT_NE(handler, c.host);
            EXPECT_EQ(Outcome(handler), -1);
            {
                // The inner scope only raises the count of live scopes, so the handler is not
                // replaced. On leaving it, the count is still above zero and the outer call's
                // handler stays.
                const ModuleAllocationScope nested;  // a call inside a call
                EXPECT_EQ(Outcome(std::get_new_handler()), -1);
            }
            EXPECT_EQ(std::get_new_handler(), handler);
            int other = 99;
            // The new thread has no scope of its own, so the same handler sends it to the host's
            // handling: the host's handler, which throws std::bad_alloc, or std::bad_alloc
            // directly.
            std::thread([&] { other = Outcome(handler); }).join();
            EXPECT_EQ(other, c.otherThread);
            EXPECT_EQ(g_hostHandlerCalls, c.hostCalls);
        }
        // Only the scope that brings the count back to zero restores the handler, and only while
        // the module's handler is still installed.
        EXPECT_EQ(std::get_new_handler(), c.host);  // the host's own handler is back
    }
    // A host that sets another handler during the call keeps it.
    {
        const ModuleAllocationScope call;
        // The host replaces the handler while the module's scope is alive, so the destructor must
        // leave the new one in place.
        std::set_new_handler(HostHandler);
    }
    EXPECT_EQ(std::get_new_handler(), HostHandler);
    std::set_new_handler(before);
}

TEST_F(ApplicationRun, TheRenderersWorkersFailAsTheCallingThreadDoes) {
    // Every worker thread meets the module's handling during a call: failure -1, carried back to the
    // thread that called the module, where the entry point catches it.
    setenv(platform::kThreadsVariable, "3", 1);
    Application app("/opt/s");
    ASSERT_EQ(app.Open(&globals_, Run(40, 30)), 1);
    unsetenv(platform::kThreadsVariable);
    ASSERT_EQ(app.renderer->workers.Threads(), 3);
    const std::new_handler before = std::get_new_handler();
    // Installed before the scope, so this is the handler the scope saves as the host's one.
    std::set_new_handler(HostHandler);
    g_hostHandlerCalls = 0;
    ProgressMonitor none;
    std::atomic<int> outcomes{0};
    int thrown = 0;
    {
        const ModuleAllocationScope call;
        const std::new_handler handler = std::get_new_handler();
        try {
            // Open gave the pool InModuleScope as its job scope, so each band on a worker runs
            // inside a scope of its own and meets the -1 failure too.
            app.renderer->workers.Run(0, 64, none, 0, [&](int, int) {
                EXPECT_EQ(Outcome(handler), -1);
                ++outcomes;
                // This failure leaves the band as an int, and Run carries it back to this thread,
                // where the catch below sees it.
                handler();
            });
        } catch (int code) {
            thrown = code;
        }
    }
    EXPECT_EQ(thrown, -1);
    EXPECT_GE(outcomes.load(), 1);
    // Had any thread fallen through to the host's handling, this count would be above zero.
    EXPECT_EQ(g_hostHandlerCalls, 0);
    EXPECT_EQ(std::get_new_handler(), HostHandler);  // no worker keeps the module's handler
    std::set_new_handler(before);
}

TEST_F(ApplicationRun, FindsTheFolderOfItsOwnFile) {
    char exe[4096];
    // readlink does not add a terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // The test program carries this code, so the default constructor should find the executable's
    // own folder.
    Application app;
    EXPECT_EQ(app.ModuleFolder(), platform::FolderPart(exe));
}

}  // namespace

namespace {

TEST(StateFile, BesideAWritableModuleElseInTheUsersOwnDataFolder) {
    platform::TestRoot root;
    const std::string module = root.Path() + "/usr/lib/sheenova-shader";
    ASSERT_TRUE(platform::MakeFolders(module));
    // An explicit true or false decides the answer directly; true keeps the file beside the
    // module.
    EXPECT_EQ(StateFilePath(module, true), module + "/Shader.as");
    const std::string own = root.Path() + "/.local/share/sheenova-shader";
    EXPECT_EQ(StateFilePath(module, false), own + "/Shader.as");
    // Asking for the user's own folder creates it, so the first save has somewhere to go.
    EXPECT_TRUE(std::filesystem::is_directory(own)) << "made for the first write";
    EXPECT_EQ(StateFilePath(module), module + "/Shader.as");
    // Root can write into a 0555 folder, so the refusal is only seen when the check runs as an
    // ordinary user.
    chmod(module.c_str(), 0555);
    EXPECT_EQ(
        AsOrdinaryUser(root.Path(), [&] { return StateFilePath(module) == own + "/Shader.as" ? 0 : 1; }), 0)
        << "a module folder the user cannot write";
    // Write permission is restored for the rest of the test root.
    chmod(module.c_str(), 0755);
}

// A package's folder below /usr is never written at run time, whoever runs the filter: root's GIMP
// would otherwise leave its settings and thumbnails in the package's folder, and removing the package
// would leave that folder behind.
TEST(StateFile, APackagesFolderBelowUsrIsNeverWrittenEvenByRoot) {
    platform::TestRoot root;
    const std::string own = root.Path() + "/.local/share/sheenova-shader";
    EXPECT_EQ(StateFilePath("/usr/lib/sheenova-shader"), own + "/Shader.as");
    // The cache keeps the folder's full path below thumbnails, so two folders never share one
    // cache.
    EXPECT_EQ(ThumbnailCacheFolder("/usr/lib/sheenova-shader/Texture"),
              own + "/thumbnails/usr/lib/sheenova-shader/Texture");
    // The /usr rule works on whole path parts; /usrlocal is not below /usr.
    EXPECT_EQ(StateFilePath("/usrlocal/sheenova"), "/usrlocal/sheenova/Shader.as") << "only /usr itself";
}

TEST(StateFile, ThumbnailCachesOfAFolderTheUserCannotWriteGoToTheUsersOwn) {
    platform::TestRoot root;
    const std::string module = root.Path() + "/usr/lib/sheenova-shader";
    const std::string own = root.Path() + "/.local/share/sheenova-shader/thumbnails";
    const std::string other = root.Path() + "/opt/sheenova-shader";
    ASSERT_TRUE(platform::MakeFolders(module + "/Texture"));
    EXPECT_EQ(ThumbnailCacheFolder(module + "/Texture", true), module + "/Texture");
    EXPECT_EQ(ThumbnailCacheFolder(module + "/Texture", false), own + module + "/Texture");
    EXPECT_EQ(ThumbnailCacheFolder(other + "/Texture", false), own + other + "/Texture")
        << "another installation's palette of the same name has its own cache";
    // A trailing slash is dropped, so the same folder always maps to the same cache.
    EXPECT_EQ(ThumbnailCacheFolder(module + "/Foreground/", false), own + module + "/Foreground");
    EXPECT_TRUE(std::filesystem::is_directory(own + module + "/Foreground")) << "made for the first write";
    // An empty folder maps to an empty cache path rather than to the user's own folder.
    EXPECT_EQ(ThumbnailCacheFolder("", false), "") << "no folder, no cache";
    EXPECT_EQ(ThumbnailCacheFolder(module + "/Texture"), module + "/Texture");
    chmod((module + "/Texture").c_str(), 0555);
    EXPECT_EQ(
        AsOrdinaryUser(
            root.Path(),
            [&] { return ThumbnailCacheFolder(module + "/Texture") == own + module + "/Texture" ? 0 : 1; }),
        0)
        << "a palette folder the user cannot write";
    chmod((module + "/Texture").c_str(), 0755);
}

}  // namespace
