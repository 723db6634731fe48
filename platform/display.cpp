#include "platform/display.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

namespace {

std::string Variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The X display opens: the X client library is asked (loaded at run time, since the toolkit's X
// platform needs it anyway, and a program without a GUI should not depend on it).
bool XDisplayAnswers() {
    const std::string display = Variable("DISPLAY");
    if (display.empty()) return false;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    bool answers = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.c_str(), nullptr);
        answers = connection && hasError(connection) == 0;
        if (connection) disconnect(connection);
    }
    dlclose(library);
    return answers;
}

// The Wayland display's socket accepts a connection.
bool WaylandDisplayAnswers() {
    const std::string name = Variable("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    const std::string path = name[0] == '/' ? name : runtime.empty() ? std::string() : runtime + "/" + name;
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

bool GuiAvailable() {
    const std::string platform = Variable("QT_QPA_PLATFORM");
    if (platform.empty()) return WaylandDisplayAnswers() || XDisplayAnswers();
    // A list of platforms is tried in order; any that works will do.
    std::string_view rest = platform;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view item = rest.substr(0, end);
        const std::string_view name = item.substr(0, item.find(':'));  // options follow a colon
        if (name == "xcb") {
            if (XDisplayAnswers()) return true;
        } else if (name.substr(0, 7) == "wayland") {
            if (WaylandDisplayAnswers()) return true;
        } else if (!name.empty()) {
            return true;  // offscreen, vnc, eglfs, ...: no display server to reach
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

}  // namespace platform
