/*
 * Implements the mappings behind paged stores. TempFile makes a uniquely named temporary file,
 * which the caller sizes with Resize and passes to MapMemory by its descriptor. A negative
 * descriptor gives anonymous memory instead. Mappings go back through UnmapMemory, and the file is
 * closed and removed when its TempFile is destroyed.
 */
#include "memory_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

TempFile::TempFile(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp rewrites the X's in place, hence the writable copy; on failure fd_ stays -1 and
    // path_ empty.
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) path_ = name.data();
}

TempFile::~TempFile() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool TempFile::Resize(std::size_t size) {
    // ftruncate grows with zero bytes or shrinks; a TempFile that failed to open returns false.
    return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

void* MapMemory(std::size_t size, int fd) {
    // mmap rejects a zero length, so nullptr is returned before calling it.
    if (size == 0) return nullptr;
    int flags = fd < 0 ? (MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE) : MAP_SHARED;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    // Stores are walked in all directions; read-ahead would only waste I/O.
    if (fd >= 0) madvise(p, size, MADV_RANDOM);
    // Large anonymous stores are touched whole: huge pages take one fault where small ones take 512.
    if (fd < 0 && size >= (std::size_t(2) << 20)) madvise(p, size, MADV_HUGEPAGE);
    return p;
}

bool UnmapMemory(void* address, std::size_t size) {
    return address == nullptr || munmap(address, size) == 0;
}

void AdviseHugePages(void* address, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address);
    // Rounds start up and the end down to 2 MiB: start 0x1F0000 with size 0x400000 gives first
    // 0x200000 and end 0x400000, one huge page; a range holding no whole huge page advises
    // nothing.
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1), end = (start + size) & ~(kHuge - 1);
    if (address && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace platform
