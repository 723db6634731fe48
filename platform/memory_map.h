// Memory mappings behind the engine's paged stores: anonymous memory, or a temporary file
// ("FPI" prefix) for stores that should be able to leave physical memory.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The unit mapping offsets are aligned to.
constexpr std::size_t kAllocationGranularity = 65536;

// A temporary file created in $TMPDIR (or /tmp) with the given prefix; closed and deleted on destruction.
class TempFile {
  public:
    explicit TempFile(const char* prefix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    bool Resize(std::size_t size);

  private:
    int fd_ = -1;
    std::string path_;
};

// A read/write mapping of `size` bytes: anonymous when fd < 0, else shared on the file.
// Returns nullptr on failure.
void* MapMemory(std::size_t size, int fd);
bool UnmapMemory(void* address, std::size_t size);

// Asks for huge pages in the whole 2 MiB pages inside [address, address + size), for memory that is
// touched whole at once: one fault a huge page where small pages take 512. Only a hint.
void AdviseHugePages(void* address, std::size_t size);

}  // namespace platform
