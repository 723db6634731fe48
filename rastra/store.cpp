/*
 * Shared checks for the image formats: size limits, channels per layout, growing buffers without
 * exceptions, and finding the rows of a described store after checking that its size, depth,
 * stride and extent agree.
 */
#include <new>
#include <stdexcept>

#include "rastra/formats.h"

namespace rastra {

int CheckSize(int64_t width, int64_t height) {
    // Sides below 1 mean a bad file; sides or a pixel count over the limits mean too large.
    if (width < 1 || height < 1) return kBadFile;
    if (width > kMaxSide || height > kMaxSide) return kTooLarge;
    if (uint64_t(width) * uint64_t(height) > kMaxPixels) return kTooLarge;
    return kOk;
}

int Channels(Layout layout) {
    switch (layout) {
        case Layout::Index:
        case Layout::Grey:
            return 1;
        case Layout::GreyAlpha:
            return 2;
        case Layout::Rgb:
            return 3;
        case Layout::Rgba:
            return 4;
    }
    return 1;
}

// Allocation failures come back as false, so callers return an error code instead of throwing.
bool Grow(std::vector<uint8_t>& buffer, uint64_t size) {
    try {
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

uint8_t* DescribedRows(const RastraImageDesc* desc, int width, int height, int depth, int64_t* stride) {
    if (!desc || desc->width != width || desc->height != height || desc->depth != depth) return nullptr;
    // Rows are padded to 4 bytes; for example, width 5 at depth 24 gives 120 bits, rounded up to
    // 16 bytes.
    const int64_t expected = (int64_t(width) * depth + 31) / 32 * 4;
    const RastraStore* store = desc->store;
    if (desc->stride != expected || !store || !store->base || store->rowLength != uint64_t(expected))
        return nullptr;
    // Every row, from the data offset on, must lie inside the store.
    const uint64_t rows = uint64_t(expected) * uint64_t(height);
    // Subtracting instead of adding keeps the bound check from overflowing.
    if (store->dataOffset > store->size || rows > store->size - store->dataOffset) return nullptr;
    *stride = expected;
    return store->base + store->dataOffset;
}

}  // namespace rastra
