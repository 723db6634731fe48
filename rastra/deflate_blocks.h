// Finding the final block of a raw deflate stream without inflating it, so that separately
// compressed streams can be joined into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastra {

// Bit positions count from the first byte's least significant bit, as deflate packs its bits.
struct FinalBlock {
    uint64_t header = 0;  // the final block's BFINAL bit
    uint64_t end = 0;     // just past its end-of-block code (or its stored bytes)
    uint64_t bytes = 0;   // uncompressed bytes the whole stream stands for
};

// Walks the stored, fixed and dynamic Huffman blocks of the raw deflate stream data[0, size) up to the
// one marked final, decoding symbols but producing no output. False when the stream is malformed or
// ends early (every read is bounds-checked); then `found` is left unspecified.
bool FindFinalBlock(const uint8_t* data, size_t size, FinalBlock& found);

// Makes the raw deflate stream in `stream` (nothing after it) one that another can follow: its final
// block is marked not final, and an empty stored block after it brings the stream to a byte boundary,
// as a full flush ends. Any bits past the final block's end are cleared. False, leaving the stream
// unspecified, when it is malformed or stands for other than `bytes` uncompressed bytes.
bool MakeJoinable(std::vector<uint8_t>& stream, uint64_t bytes);

}  // namespace rastra
