/*
 * Tests GuiAvailable over a table of values for QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY. The
 * fixture saves the three variables before each test and puts them back after. A listening Unix
 * socket in a fresh temporary folder acts as a Wayland display that answers, a second path with no
 * socket as one that does not, and ":4711" as an X display with no server behind it.
 */
#include "platform/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets the three display variables for one case and puts back what was there.
class DisplayVariables : public testing::Test {
  protected:
    // Records which variables were set and their values, so TearDown can tell a variable to
    // restore from one to remove.
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v, had_[i] = true;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i)
            had_[i] ? setenv(kNames[i], saved_[i].c_str(), 1) : unsetenv(kNames[i]);
    }
    // A null value unsets the variable, which is how a case leaves it out.
    static void Set(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }
    static constexpr const char* kNames[3] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::string saved_[3];
    bool had_[3] = {};
};

TEST_F(DisplayVariables, ADisplayThatIsNamedButCannotBeReachedIsNone) {
    // A listening socket stands in for a Wayland display that answers.
    char folder[] = "/tmp/sheenova-display-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // An absolute socket path is used as the Wayland name, so no runtime folder variable is needed
    // to find it.
    const std::string socketPath = std::string(folder) + "/wayland-7";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Without listen, connecting to the bound socket would fail and the display would not answer.
    ASSERT_EQ(listen(fd, 1), 0);
    const std::string missing = std::string(folder) + "/wayland-8";

    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        // Each case expects true only when a listed platform needs no display, or when a display
        // that is named or asked for answers; "xcb" with an answering Wayland socket is false
        // because only the listed platforms are tried.
        bool available;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"offscreen", nullptr, nullptr, true},
        {"offscreen", ":4711", nullptr, true},
        {nullptr, ":4711", nullptr, false},  // no X server has that number
        {"xcb", ":4711", nullptr, false},
        {"xcb", ":4711", socketPath.c_str(), false},
        {nullptr, nullptr, missing.c_str(), false},
        {nullptr, ":4711", socketPath.c_str(), true},
        {"wayland", nullptr, socketPath.c_str(), true},
        {"wayland;xcb", ":4711", missing.c_str(), false},
        {"xcb;offscreen", ":4711", nullptr, true},
    };
    for (const Case& c : cases) {
        Set("QT_QPA_PLATFORM", c.platform);
        Set("DISPLAY", c.display);
        Set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::GuiAvailable(), c.available)
            << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
    }
    // The socket, its path and the temporary folder are removed whatever the cases found.
    close(fd);
    unlink(socketPath.c_str());
    rmdir(folder);
}

}  // namespace
