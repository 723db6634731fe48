/*
 * Implements the socket-and-file registry. Open binds a Unix stream socket named after the process
 * id and a per-process counter, then writes a registration file beside it. ListWindows scans the
 * folder, deletes entries whose process has ended and parses the rest. SendWindowData connects,
 * sends an 8-byte header and the data, and waits for a one-byte answer. Poll accepts one
 * connection, runs the handler and only then answers. Registrations are written to a .tmp file and
 * renamed into place.
 */
#include "platform/window_ipc.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/system_folders.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "sheenova window 1";
// A connection must deliver its whole message within this time, so a stuck sender cannot stall the
// listener's program.
constexpr int kReceiveTimeoutMs = 1000;

// With create false the folder is not made, so ListWindows simply finds nothing when it is absent;
// an empty result means no usable folder.
std::string WindowsFolder(bool create) {
    const std::string runtime = RuntimeFolder();
    if (runtime.empty()) return "";
    const std::string folder = runtime + "/windows";
    if (create && !MakeFolders(folder, 0700)) return "";
    return folder;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, which the memset already supplies, so a path
    // as long as the field is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Sets one limit for both directions, for example 1500 ms becomes 1 s and 500000 µs; setsockopt
// failures are ignored.
void SetTimeouts(int fd, int timeoutMs) {
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // Zero, or an error other than EINTR (including a timeout from SetTimeouts), ends the send
        // as failed.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // A zero return means the peer closed before the full size arrived.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Little-endian: 0x01020304 is written as bytes 04 03 02 01, and GetU32 reads them back in the
// same order.
void PutU32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

// Expects the three fixed lines in order, then takes the title as everything after the first
// "\ntitle=". The title may therefore contain line ends; only one final newline is removed.
bool ParseRegistration(const std::string& text, WindowEntry& entry) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    if (!std::getline(in, line) || !line.starts_with("visible=")) return false;
    entry.visible = line == "visible=1";
    if (!std::getline(in, line) || !line.starts_with("class=")) return false;
    entry.className = line.substr(6);
    const std::size_t title = text.find("\ntitle=");
    if (title == std::string::npos) return false;
    entry.title = text.substr(title + 7);
    if (!entry.title.empty() && entry.title.back() == '\n') entry.title.pop_back();
    return true;
}

// The process id in a registration's name "PID-N.window"; 0 when it has none.
pid_t OwnerOf(std::string_view name) {
    pid_t pid = 0;
    // Stops at the first non-digit: "1234-5.window" gives 1234, and a name starting with a
    // non-digit gives 0.
    for (char c : name) {
        if (c < '0' || c > '9') break;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

std::vector<WindowEntry> ListWindows() {
    std::vector<WindowEntry> windows;
    const std::string folder = WindowsFolder(false);
    if (folder.empty()) return windows;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return windows;
    while (dirent* item = readdir(dir)) {
        std::string_view name = item->d_name;
        if (!name.ends_with(".window")) continue;
        const std::string base = folder + "/" + std::string(name.substr(0, name.size() - 7));
        const pid_t owner = OwnerOf(name);
        // Signal 0 only probes; ESRCH means no such process. Other errors such as EPERM keep the
        // entry, since the process exists.
        if (owner <= 0 || (kill(owner, 0) != 0 && errno == ESRCH)) {
            // Left behind by a program that ended without closing its listener.
            unlink((base + ".window").c_str());
            unlink((base + ".sock").c_str());
            continue;
        }
        std::ifstream in(base + ".window", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        WindowEntry entry;
        // A file that is missing or not in this format is skipped but left in place.
        if (!ParseRegistration(text.str(), entry)) continue;
        entry.socketPath = base + ".sock";
        windows.push_back(entry);
    }
    closedir(dir);
    return windows;
}

bool SendWindowData(const WindowEntry& window, std::uint32_t code, std::string_view data, int timeoutMs) {
    sockaddr_un address;
    // Data over kMaxData is refused before connecting, since the listener would drop it
    // unanswered.
    if (data.size() > WindowListener::kMaxData || !MakeAddress(window.socketPath, address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A non-positive timeout becomes 1 ms, because a zero socket timeout would mean waiting
    // without end.
    SetTimeouts(fd, timeoutMs > 0 ? timeoutMs : 1);
    char header[8];
    PutU32(header, code);
    PutU32(header + 4, std::uint32_t(data.size()));
    char answer = 0;
    // Each step runs only if the previous one succeeded; success needs the byte 1, which Poll
    // sends after its handler returns.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              SendAll(fd, header, sizeof header) && SendAll(fd, data.data(), data.size()) &&
              ReceiveAll(fd, &answer, 1) && answer == 1;
    close(fd);
    return ok;
}

bool WindowListener::Open(std::string_view title, bool visible, Handler handler, std::string_view className) {
    // Reopening first removes any earlier registration and socket of this listener.
    Close();
    const std::string folder = WindowsFolder(true);
    if (folder.empty()) return false;
    // Shared by every listener in the process, so two listeners of process 4321 get names such as
    // 4321-1 and 4321-2.
    static std::atomic<int> counter{0};
    base_ = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    const std::string socketPath = base_ + ".sock";
    sockaddr_un address;
    if (!MakeAddress(socketPath, address)) return false;
    // A nonblocking listening socket makes accept4 fail at once instead of waiting when no
    // connection is pending.
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0) return false;
    // Removes a leftover file of the same name, which would make bind fail.
    unlink(socketPath.c_str());
    title_ = title;
    className_ = className;
    visible_ = visible;
    handler_ = std::move(handler);
    // The registration is written only after listen succeeds, so a finder never reaches a socket
    // that is not yet accepting.
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 16) != 0 || !WriteRegistration()) {
        Close();
        return false;
    }
    return true;
}

bool WindowListener::WriteRegistration() {
    std::string text(kHeader);
    text += visible_ ? "\nvisible=1\nclass=" : "\nvisible=0\nclass=";
    // Line ends in the class name become spaces so they cannot break the line format; the title
    // needs no change since it runs to the end of the file.
    for (char c : className_)
        text += (c == '\n' || c == '\r') ? ' ' : c;
    text += "\ntitle=" + title_ + "\n";
    const std::string temp = base_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    // rename replaces the old registration in one step, so a reader never sees it half-written.
    return std::rename(temp.c_str(), (base_ + ".window").c_str()) == 0;
}

bool WindowListener::SetVisible(bool visible) {
    if (socket_ < 0) return false;
    visible_ = visible;
    return WriteRegistration();
}

// Handles at most one connection per call; further pending connections wait for the next Poll.
int WindowListener::Poll(int timeoutMs) {
    if (socket_ < 0) return -1;
    pollfd waiting{socket_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeoutMs);
    // A timeout and a poll error both return 0.
    if (ready <= 0) return 0;
    int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return 0;
    SetTimeouts(connection, kReceiveTimeoutMs);
    int handled = 0;
    char header[8];
    if (ReceiveAll(connection, header, sizeof header)) {
        const std::uint32_t code = GetU32(header);
        const std::uint32_t size = GetU32(header + 4);
        // An oversize length gets an empty buffer and skips the read, so the connection closes
        // unanswered and the sender's receive fails.
        std::string data(size <= kMaxData ? size : 0, '\0');
        if (size <= kMaxData && ReceiveAll(connection, data.data(), size)) {
            if (handler_) handler_(code, data);
            // The answer goes out after the handler returns; failing to send it still counts as
            // handled.
            const char answer = 1;
            SendAll(connection, &answer, 1);
            handled = 1;
        }
    }
    close(connection);
    return handled;
}

void WindowListener::Close() {
    // base_ is cleared below, so a second Close (the destructor after an explicit one) unlinks
    // nothing.
    if (!base_.empty()) {
        unlink((base_ + ".window").c_str());
        unlink((base_ + ".sock").c_str());
        unlink((base_ + ".tmp").c_str());
    }
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    base_.clear();
}

}  // namespace platform
