// For tests: a fresh temporary folder removed with the object, and whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFolder {
  public:
    // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty, so the destructor
    // removes nothing and operator/ gives "/name".
    TempFolder() {
        char name[] = "/tmp/sheenova-testXXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        // Errors from the removal are ignored, so the destructor never throws.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted, so two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    // Replaces the file's contents; a failed write is not reported.
    std::ofstream(path, std::ios::binary) << text;
}
