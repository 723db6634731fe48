/*
 * Tests the registry within one process: two listeners are opened and listed, data is sent to one
 * while a thread polls it, and a registration left by an ended child process is deleted by
 * ListWindows.
 */
#include "platform/window_ipc.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/system_folders.h"
#include "platform/test_root.h"

namespace {

using platform::WindowEntry;
using platform::WindowListener;

// Returns the first entry with exactly that title, or nullptr.
const WindowEntry* Titled(const std::vector<WindowEntry>& windows, const std::string& title) {
    for (const WindowEntry& w : windows)
        if (w.title == title) return &w;
    return nullptr;
}

TEST(WindowIpc, ListenerReceivesDataAndAnswers) {
    platform::TestRoot root;
    std::uint32_t gotCode = 0;
    std::string gotData;
    WindowListener listener;
    ASSERT_TRUE(listener.Open("Main Window", true, [&](std::uint32_t code, const std::string& data) {
        gotCode = code;
        gotData = data;
    }));
    WindowListener hidden;
    ASSERT_TRUE(hidden.Open("Hidden One", false, nullptr, "SomeClass"));

    const auto windows = platform::ListWindows();
    ASSERT_EQ(windows.size(), 2u);
    const WindowEntry* main = Titled(windows, "Main Window");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->visible);
    const WindowEntry* other = Titled(windows, "Hidden One");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->visible);
    EXPECT_EQ(other->className, "SomeClass");

    std::atomic<int> handled{0};
    // Polls in 50 ms steps, up to 200 times, until the message is handled, while SendWindowData
    // blocks on the main thread.
    std::thread pump([&] {
        for (int i = 0; i < 200 && handled == 0; ++i)
            handled += listener.Poll(50);
    });
    // The explicit length keeps the final zero byte, checking that embedded zeros arrive intact.
    const std::string data("QMRV text\0", 10);
    EXPECT_TRUE(platform::SendWindowData(*main, 1100, data));
    pump.join();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(gotCode, 1100u);
    EXPECT_EQ(gotData, data);

    // Nobody polls a hidden listener here: the sender gives up after its time limit.
    EXPECT_FALSE(platform::SendWindowData(*other, 1, "x", 200));

    listener.Close();
    // Close removed only the main listener's files, so the hidden one is still listed.
    EXPECT_EQ(platform::ListWindows().size(), 1u);
    // The copied entry's socket file is gone, so connecting fails.
    EXPECT_FALSE(platform::SendWindowData(*main, 1, "x", 200));
}

TEST(WindowIpc, RegistrationOfAnEndedProgramIsRemoved) {
    platform::TestRoot root;
    // The child exits at once and is reaped, so its pid no longer names a running process when the
    // registration is listed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string base = platform::RuntimeFolder() + "/windows/" + std::to_string(child) + "-1";
    ASSERT_TRUE(platform::MakeFolders(platform::RuntimeFolder() + "/windows"));
    // Files are written by hand under the ended child's pid, in the registration format
    // ListWindows parses.
    std::ofstream(base + ".window") << "sheenova window 1\nvisible=1\nclass=\ntitle=Gone\n";
    std::ofstream(base + ".sock") << "";

    EXPECT_TRUE(platform::ListWindows().empty());
    EXPECT_FALSE(std::ifstream(base + ".window").good());
    EXPECT_FALSE(std::ifstream(base + ".sock").good());
}

}  // namespace
