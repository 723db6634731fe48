// The paged memory store under every image and table of the engine, and a typed array on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/memory_map.h"
#include "rastra/include/rastra_record.h"

// Storage modes.
enum VmemMode { kVmemPlain = 1, kVmemPagingFile = 2, kVmemTempFile = 3 };

// A paged store. The whole store is mapped once (the address space allows it), so a window is
// base + offset; the temporary-file mode still lets the system page the store out to its file.
// The RastraStore base carries the mapping and row layout that the image-file library writes through.
class Vmem : public RastraStore {
  public:
    Vmem() : RastraStore{nullptr, 0, 0, 0} {}
    ~Vmem();
    Vmem(const Vmem&) = delete;
    Vmem& operator=(const Vmem&) = delete;

    void Init(int mode);
    // 0 on success, -2 when the memory cannot be had.
    int Allocate(std::size_t size);
    void SetRowLayout(std::size_t rowLength, std::size_t dataOffset) {
        this->rowLength = rowLength;
        this->dataOffset = dataOffset;
    }
    unsigned char* Whole() {
        viewState_ = base ? 2 : 0;
        return base;
    }
    unsigned char* Window(std::size_t offset, std::size_t /*length*/) { return base + offset; }
    void Unmap() { viewState_ = 0; }
    void Clear();

    int Mode() const { return mode_; }
    std::size_t Size() const { return size; }
    const std::string& BackingFileName() const { return tempFile_ ? tempFile_->Path() : empty_; }
    static std::size_t Granularity() { return platform::kAllocationGranularity; }

  private:
    int mode_ = kVmemPlain;
    std::unique_ptr<platform::TempFile> tempFile_;
    int viewState_ = 0;
    static inline const std::string empty_;
};

// A typed array on its own store: Resize allocates count + 1 elements (at least 1).
class Vmemory {
  public:
    Vmemory(int mode, std::size_t elementSize);
    // Throws -1 when the store cannot be had.
    void Resize(std::size_t count, bool keep);
    unsigned char* Lock();
    template <class T>
    T* As() {
        return reinterpret_cast<T*>(Lock());
    }

    std::size_t Count() const { return count_; }
    std::size_t ByteSize() const { return count_ * elementSize_; }
    std::size_t Capacity() const { return capacity_; }

  private:
    int mode_;
    std::size_t elementSize_;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<Vmem> store_;
};
