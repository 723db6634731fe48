// One reader of the image-file library (chosen when the target is built: FUZZ_READER is ReadPng,
// ReadJpeg, ReadTiff or ReadBmp): any file is read the way the loader reads it, header first, then
// into stores of the size the header reported, and nothing outside those stores is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "rastra/formats.h"

namespace {

// The largest picture the target decodes after its header: larger ones only have their header read,
// so that each input stays quick (the library's own limit is 2^28 pixels).
constexpr std::int64_t kMaxFuzzPixels = std::int64_t(1) << 22;
constexpr std::size_t kGuard = 32;

// A bitmap laid out as the engine lays it out, with guard bytes behind the store.
struct Bitmap {
    Bitmap(int width, int height, int depth) {
        stride = (std::int64_t(width) * depth + 31) / 32 * 4;
        const int entries = depth == 8 ? 256 : 0;
        offset = 40 + std::uint64_t(entries) * 4;
        bytes.assign(offset + std::uint64_t(stride) * height + kGuard, 0x5A);
        store = RastraStore{bytes.data(), bytes.size() - kGuard, std::uint64_t(stride), offset};
        desc = RastraImageDesc{&store,          int32_t(store.size),
                               entries * 4,     int32_t(stride * height),
                               width,           height,
                               int32_t(stride), depth / 8 > 0 ? depth / 8 : 1,
                               depth,           entries};
    }
    bool GuardIntact() const {
        for (std::size_t i = bytes.size() - kGuard; i < bytes.size(); ++i)
            if (bytes[i] != 0x5A) return false;
        return true;
    }
    std::int64_t stride = 0;
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    RastraStore store{};
    RastraImageDesc desc{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFile("picture", data, size);
    RastraRecord record{};
    RastraImageDesc picture{}, mask{};
    record.picture = &picture;
    record.mask = &mask;
    {
        rastra::Target info(&record, true);
        const int code = rastra::FUZZ_READER(path.c_str(), info);
        if (code != rastra::kInfoOnly) return 0;
    }
    const std::int64_t width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || width > rastra::kMaxSide || height > rastra::kMaxSide) abort();
    if (picture.depth != 8 && picture.depth != 24) abort();
    if (width * height > kMaxFuzzPixels) return 0;
    Bitmap colour(int(width), int(height), picture.depth);
    Bitmap alpha(int(width), int(height), 8);
    const bool hasMask = mask.depth != 0;
    record = RastraRecord{};
    record.picture = &colour.desc;
    record.mask = hasMask ? &alpha.desc : nullptr;
    rastra::Target target(&record, false);
    rastra::FUZZ_READER(path.c_str(), target);
    if (!colour.GuardIntact() || !alpha.GuardIntact()) abort();
    return 0;
}
