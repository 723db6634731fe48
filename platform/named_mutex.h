// A mutex that exists across programs while one of them holds it open: a lock file in
// RUNTIME/mutex/ (RUNTIME = RuntimeFolder()) held with flock. The lock goes with the holder, also when
// it ends without closing, so a crash never leaves the mutex taken.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
  public:
    enum class Result { Created, AlreadyExists, Failed };

    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex `name` (any bytes; case matters). AlreadyExists when another holder has it
    // (in this or another program), Failed when the lock file cannot be made.
    Result Create(std::string_view name);
    bool Held() const { return fd_ >= 0; }
    void Close();

    // The lock file that stands for `name`: bytes other than letters, digits, '-', '_' and '.' are
    // written as %XX.
    static std::string LockPath(std::string_view name);

  private:
    int fd_ = -1;
};

}  // namespace platform
