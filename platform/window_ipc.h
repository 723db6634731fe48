// Finding a running program's window by its title and sending it a block of data, between the programs
// of the family on this machine.
//
// A program that wants to be found runs a WindowListener: it listens on a Unix stream socket in
// RUNTIME/windows/ (RUNTIME = RuntimeFolder(), private to the user) and registers it there:
//   PID-N.sock     the socket
//   PID-N.window   the registration, a small text file written atomically once the socket listens:
//                    sheenova window 1
//                    visible=1                (0 for a hidden window)
//                    class=NAME               (the window's class name, may be empty)
//                    title=TITLE              (the rest of the file, without the final line end)
// Registrations whose process has ended are removed by the next ListWindows.
//
// A message on the socket: the code (unsigned 32-bit, little-endian), the data's length (the same) and
// the data. The listener hands them to its handler and then answers one byte (1), so the sender knows
// the message was handled, as with a synchronous window message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WindowEntry {
    std::string title;
    std::string className;
    bool visible = false;
    std::string socketPath;
};

// The registered windows of running programs, in no particular order.
std::vector<WindowEntry> ListWindows();

// Sends `data` with `code` to the window and waits until its program has handled it. False when it
// cannot be reached or does not answer within `timeoutMs`.
bool SendWindowData(const WindowEntry& window, std::uint32_t code, std::string_view data,
                    int timeoutMs = 5000);

// The receiving side. It handles messages only inside Poll, on the caller's thread; a program with an
// event loop watches Descriptor() and calls Poll(0) when it is readable.
class WindowListener {
  public:
    using Handler = std::function<void(std::uint32_t code, const std::string& data)>;
    // Messages longer than this are dropped unanswered.
    static constexpr std::uint32_t kMaxData = 65536;

    WindowListener() = default;
    ~WindowListener() { Close(); }
    WindowListener(const WindowListener&) = delete;
    WindowListener& operator=(const WindowListener&) = delete;

    // Starts listening and registers the window. False when the runtime folder or socket cannot be made.
    bool Open(std::string_view title, bool visible, Handler handler, std::string_view className = "");
    // Shows or hides the window for finders (rewrites the registration).
    bool SetVisible(bool visible);
    // Waits up to `timeoutMs` (-1: without end) for one message and handles it. Returns 1 when a message
    // was handled, 0 when none came (or a connection brought none), -1 when the listener is not open.
    int Poll(int timeoutMs);
    int Descriptor() const { return socket_; }
    // Removes the registration and the socket.
    void Close();

  private:
    bool WriteRegistration();

    int socket_ = -1;
    std::string base_;  // RUNTIME/windows/PID-N, without extension
    std::string title_, className_;
    bool visible_ = false;
    Handler handler_;
};

}  // namespace platform
