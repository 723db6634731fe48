/*
 * Backs the engine's stores with mapped memory. Vmem maps one region rounded up to the allocation
 * granularity, on a temporary file or on the paging file. Vmemory keeps a typed array on a Vmem
 * and replaces the whole store on each resize.
 */
#include "vmem.h"

#include <algorithm>
#include <cstring>

#include "platform/ui_services.h"

Vmem::~Vmem() {
    Clear();
}

// Clear runs before the temporary file is dropped, so no mapping outlives the file it was made on.
void Vmem::Init(int mode) {
    Clear();
    tempFile_.reset();
    mode_ = mode;
    if (mode == kVmemTempFile) {
        tempFile_ = std::make_unique<platform::TempFile>("FPI");
        // Without a temporary file the store lives on the paging file instead.
        if (!tempFile_->IsOpen()) {
            tempFile_.reset();
            mode_ = kVmemPagingFile;
        }
    }
}

int Vmem::Allocate(std::size_t bytes) {
    Clear();
    const std::size_t g = Granularity();
    // At least one byte, rounded up: with a granularity of 4096, 5000 bytes become 8192 and 0
    // bytes become 4096.
    std::size_t rounded = (std::max<std::size_t>(bytes, 1) + g - 1) / g * g;
    int fd = -1;
    if (tempFile_) {
        if (!tempFile_->Resize(rounded)) return -2;
        fd = tempFile_->Fd();
    }
    void* p = platform::MapMemory(rounded, fd);
    if (!p) return -2;
    base = static_cast<unsigned char*>(p);
    size = rounded;
    return 0;
}

void Vmem::Clear() {
    if (base && !platform::UnmapMemory(base, size)) platform::Diagnostic("UnmapViewOfFile Err / Clear");
    base = nullptr;
    size = 0;
    viewState_ = 0;
}

Vmemory::Vmemory(int mode, std::size_t elementSize)
    : mode_(mode), elementSize_(std::max<std::size_t>(elementSize, 1)) {}

void Vmemory::Resize(std::size_t count, bool keep) {
    std::size_t bytes = (count + 1) * elementSize_;
    auto fresh = std::make_unique<Vmem>();
    fresh->Init(mode_);
    // On a throw the fresh store is freed, and the old store and counts stay as they were.
    if (fresh->Allocate(bytes) != 0) {
        platform::Diagnostic("Alloc error 1 / Vmemory");
        throw -1;
    }
    if (fresh->Size() < bytes) {
        platform::Diagnostic("Alloc error 2 / Vmemory");
        throw -1;
    }
    if (keep && store_) std::memcpy(fresh->Whole(), store_->Whole(), std::min(store_->Size(), bytes));
    store_ = std::move(fresh);
    count_ = count;
    // Capacity comes from the rounded size, so it can exceed count + 1.
    capacity_ = store_->Size() / elementSize_;
}

unsigned char* Vmemory::Lock() {
    if (!store_) Resize(0, false);
    unsigned char* p = store_->Whole();
    if (!p) throw -1;
    return p;
}
