// For tests: points SHEENOVA_ROOT at a fresh temporary folder while the object lives, so that special
// folders, registry hives and runtime files land there and nothing of the user's is touched.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace platform {

class TestRoot {
  public:
    TestRoot() {
        char name[] = "/tmp/sheenova-testXXXXXX";
        path_ = mkdtemp(name) ? name : "";
        const char* previous = getenv("SHEENOVA_ROOT");
        hadPrevious_ = previous != nullptr;
        if (previous) previous_ = previous;
        setenv("SHEENOVA_ROOT", path_.c_str(), 1);
    }
    ~TestRoot() {
        if (hadPrevious_)
            setenv("SHEENOVA_ROOT", previous_.c_str(), 1);
        else
            unsetenv("SHEENOVA_ROOT");
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_, previous_;
    bool hadPrevious_ = false;
};

}  // namespace platform
