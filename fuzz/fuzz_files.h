// For the fuzz targets: readers that take a path get the input as a file in a private scratch folder,
// on a memory file system where there is one, removed when the target ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The scratch folder, made on first use.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        if (const char* tmp = getenv("TMPDIR"); tmp && *tmp && access("/dev/shm", W_OK) != 0) base = tmp;
        std::string name = base + "/sheenova-fuzz-XXXXXX";
        if (!mkdtemp(name.data())) abort();
        static const std::string kept = name;
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(kept, ignored);
        });
        return name;
    }();
    return folder;
}

// Writes the bytes as the whole file `name` in the scratch folder and returns its path.
inline std::string ScratchFile(const char* name, const uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) abort();
        done += std::size_t(n);
    }
    close(fd);
    return path;
}

inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
