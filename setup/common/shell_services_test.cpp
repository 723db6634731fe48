/*
 * Checks three shared setup services against a test root. ShellFolders paths must lie under the
 * root and reading them must create no folder. FormatThousands must group digits, cut fractions
 * and pad to a width. WindowFinder must pick only a visible, non-desktop window by a case-blind
 * title and deliver framed texts to it; a polling thread answers its blocking sends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/test_root.h"
#include "platform/window_ipc.h"
#include "setup/common/format_thousands.h"
#include "setup/common/shell_folders.h"
#include "setup/common/window_finder.h"

namespace {

// True only when stat succeeds and the path is a directory, so a missing path gives false, which
// is what the folder test expects.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(ShellFolders, AllLieUnderTheRootAndNoneIsMade) {
    platform::TestRoot root;
    setup::ShellFolders folders;
    folders.Read();
    const std::string r = root.Path();
    const std::pair<const std::string*, std::string> expected[] = {
        {&folders.localAppData, r + "/.local/share"},
        {&folders.myPictures, r + "/Pictures"},
        {&folders.myDocuments, r + "/Documents"},
        {&folders.startMenu, r + "/.local/share/applications"},
        {&folders.programs, r + "/.local/share/applications"},
        {&folders.commonStartMenu, r + "/usr/local/share/applications"},
        {&folders.commonPrograms, r + "/usr/local/share/applications"},
        {&folders.desktop, r + "/Desktop"},
        {&folders.commonDesktop, r + "/Desktop"},
        {&folders.programFiles, r + "/opt"},
        {&folders.windows, r + "/usr/local/share"},
        {&folders.system, r + "/usr/local/lib"},
        {&folders.commands, r + "/.local/bin"},
        {&folders.commonCommands, r + "/usr/local/bin"},
    };
    for (const auto& [folder, path] : expected) {
        EXPECT_EQ(*folder, path);
        EXPECT_FALSE(IsFolder(path)) << path;  // telling a folder never makes it
    }
}

TEST(FormatThousands, GroupsDigitsAndHoldsTheWidth) {
    struct Case {
        int width;
        bool right;
        double number;
        const char* text;
    };
    // The width caps the text. 2^76 formatted has 22 characters and fits exactly at width 22,
    // width 5 keeps "1,234", and width 12 right-aligned puts three spaces before the nine
    // characters of 1,234,567.
    const Case cases[] = {
        {255, false, 1234567, "1,234,567"},
        {255, false, 999, "999"},
        {255, false, 1000, "1,000"},
        {255, false, 0, "0"},
        {255, false, 98765.99, "98,765"},  // the fraction is cut, not rounded
        {255, false, -1234567, "-1,234,567"},
        {255, false, -12, "-12"},
        {22, false, 75557863725914323419136.0, "75,557,863,725,914,323"},  // 2^76, cut at 22
        {5, false, 1234567, "1,234"},
        {12, true, 1234567, "   1,234,567"},
        {0, true, 7, " 7"},  // widths below 2 count as 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::FormatThousands(c.width, c.right).Format(c.number), c.text)
            << c.number << " width " << c.width;
}

TEST(WindowFinder, ChoosesOnlyAVisibleWindowWhateverTheCaseOfItsTitle) {
    platform::TestRoot root;
    std::atomic<int> wrongOnes{0};
    auto wrong = [&](std::uint32_t, const std::string&) { ++wrongOnes; };
    platform::WindowListener hidden, desktop, other;
    // Each of these has a title the finder must pass over: the first for being hidden, the second
    // for its desktop class, the third for a different title. Any message reaching them counts in
    // wrongOnes.
    ASSERT_TRUE(hidden.Open("コンテンツマネージャ Player", false, wrong));
    ASSERT_TRUE(desktop.Open("コンテンツマネージャ PLAYER", true, wrong, "Progman"));
    ASSERT_TRUE(other.Open("Another Window", true, wrong));

    setup::WindowFinder finder;
    // No visible, non-desktop window matches yet, so finding fails, and NotifyWindow refuses to
    // send without a found window.
    EXPECT_FALSE(finder.FindNamedWindow("コンテンツマネージャ player"));
    EXPECT_FALSE(finder.NotifyWindow(setup::kNotifyFinished, "not sent"));

    std::uint32_t code = 0;
    std::string data;
    platform::WindowListener visible;
    ASSERT_TRUE(visible.Open("コンテンツマネージャ pLaYeR", true, [&](std::uint32_t c, const std::string& d) {
        code = c;
        data = d;
    }));
    ASSERT_TRUE(finder.FindNamedWindow("コンテンツマネージャ player"));

    std::atomic<bool> stop{false};
    // NotifyWindow blocks until the message is handled, so the listeners are polled on another
    // thread. The hidden and desktop listeners are polled as well, so that a misdirected message
    // would be counted.
    std::thread pump([&] {
        while (!stop) {
            visible.Poll(20);
            hidden.Poll(0);
            desktop.Poll(0);
        }
    });
    EXPECT_TRUE(finder.NotifyWindow(setup::kNotifyFinished, "タイトルが削除されました。"));
    const std::string expected = std::string("QMRVタイトルが削除されました。") + '\0';
    EXPECT_EQ(code, 1100u);
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(finder.NotifyWindow(setup::kNotifyClose, std::string(5000, 'x')));
    EXPECT_EQ(code, 1000u);
    // The 5000-byte text is cut to 4091 bytes before the closing zero is added.
    EXPECT_EQ(data, "QMRV" + std::string(4091, 'x') + '\0');
    stop = true;
    pump.join();
    EXPECT_EQ(wrongOnes, 0);

    // Once the window is hidden it is passed over.
    visible.SetVisible(false);
    EXPECT_FALSE(finder.FindNamedWindow("コンテンツマネージャ Player"));
}

}  // namespace
