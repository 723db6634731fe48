// A large buffer that is written whole right after it is made. Its first write costs the most: the system
// clears each fresh page, and a virtual machine may first have to get the page back from its host. So the
// buffer is touched first on several threads, which take those costs side by side, and on huge pages
// where the system gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rastra {

class FreshBytes {
  public:
    // `size` zeroed bytes, touched on up to `threads` threads; false (and empty) when the memory cannot
    // be had. What the buffer held before is gone either way.
    bool Make(size_t size, int threads);
    // Gives the memory back.
    void Free();

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

  private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

}  // namespace rastra
