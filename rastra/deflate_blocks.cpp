#include "rastra/deflate_blocks.h"

#include <algorithm>

namespace rastra {
namespace {

// Reads a deflate stream's bits, least significant first. Peeking past the end sees zeros; taking
// past the end fails, so a truncated stream is caught wherever it stops.
class Bits {
  public:
    Bits(const uint8_t* data, size_t size) : data_(data), size_(size), limit_(uint64_t(size) * 8) {}

    uint64_t Position() const { return pos_; }
    uint64_t Left() const { return limit_ - pos_; }

    // At least 25 bits from the current position.
    uint32_t Peek() const {
        const size_t at = size_t(pos_ >> 3);
        uint32_t v = 0;
        if (at + 4 <= size_) {
            v = uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8 | uint32_t(data_[at + 2]) << 16 |
                uint32_t(data_[at + 3]) << 24;
        } else {
            for (size_t i = 0; at + i < size_; ++i)
                v |= uint32_t(data_[at + i]) << (8 * i);
        }
        return v >> (pos_ & 7);
    }
    bool Skip(uint64_t n) {
        if (n > Left()) return false;
        pos_ += n;
        return true;
    }
    // n from 0 to 16 bits.
    bool Take(int n, uint32_t& value) {
        value = Peek() & ((uint32_t(1) << n) - 1);
        return Skip(uint64_t(n));
    }
    void ToByte() { pos_ = std::min(limit_, (pos_ + 7) & ~uint64_t(7)); }

  private:
    const uint8_t* data_;
    size_t size_;
    uint64_t limit_;
    uint64_t pos_ = 0;
};

constexpr int kMaxBits = 15;    // longest code deflate allows
constexpr int kTableBits = 10;  // codes up to this long are found in one look-up
constexpr int kMaxSymbols = 288;

// A canonical Huffman code: short codes through a table indexed by the next kTableBits bits, longer
// ones (rare: only unbalanced codes have them) by walking the code lengths one bit at a time.
class Huffman {
  public:
    // False when the lengths over-subscribe the code. An incomplete code is accepted (deflate allows
    // one for a distance code of one symbol, or none); its unused bit patterns fail to decode.
    bool Build(const uint8_t* lengths, int n) {
        std::fill(std::begin(count_), std::end(count_), uint16_t(0));
        std::fill(std::begin(table_), std::end(table_), uint16_t(0));
        for (int s = 0; s < n; ++s)
            ++count_[lengths[s]];
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = left * 2 - count_[len];
            if (left < 0) return false;
        }
        uint16_t offset[kMaxBits + 2] = {};
        uint32_t next[kMaxBits + 2] = {};
        for (int len = 1; len <= kMaxBits; ++len) {
            offset[len + 1] = uint16_t(offset[len] + count_[len]);
            next[len + 1] = (next[len] + count_[len]) << 1;
        }
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0) continue;
            symbols_[offset[len]++] = uint16_t(s);
            const uint32_t code = next[len]++;
            if (len > kTableBits) continue;
            // The stream holds codes most significant bit first: the table is indexed by them reversed.
            uint32_t reversed = 0;
            for (int i = 0; i < len; ++i)
                reversed |= ((code >> i) & 1) << (len - 1 - i);
            for (uint32_t k = reversed; k < (1u << kTableBits); k += 1u << len)
                table_[k] = uint16_t(s << 4 | len);
        }
        return true;
    }

    bool Decode(Bits& in, int& symbol) const {
        const uint32_t bits = in.Peek();
        if (const uint16_t entry = table_[bits & ((1u << kTableBits) - 1)]) {
            symbol = entry >> 4;
            return in.Skip(entry & 15);
        }
        // Canonical decoding: codes of each length are consecutive numbers, after the shorter ones.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= int((bits >> (len - 1)) & 1);
            const int count = count_[len];
            if (code - first < count) {
                symbol = symbols_[index + code - first];
                return in.Skip(uint64_t(len));
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return false;  // a pattern an incomplete code leaves unused
    }

  private:
    uint16_t count_[kMaxBits + 1] = {};
    uint16_t symbols_[kMaxSymbols] = {};
    uint16_t table_[1 << kTableBits] = {};  // symbol << 4 | code length; 0: not in the table
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks a Huffman block's symbols up to its end-of-block code, counting the bytes they stand for.
// A distance reaching before the stream's first byte is refused.
bool WalkSymbols(Bits& in, const Huffman& literals, const Huffman& distances, uint64_t& bytes) {
    for (;;) {
        int symbol = 0;
        if (!literals.Decode(in, symbol)) return false;
        if (symbol < 256) {
            ++bytes;
            continue;
        }
        if (symbol == 256) return true;
        symbol -= 257;
        if (symbol >= 29) return false;
        uint32_t extra = 0;
        if (!in.Take(kLengthExtra[symbol], extra)) return false;
        const uint32_t length = kLengthBase[symbol] + extra;
        if (!distances.Decode(in, symbol) || symbol >= 30) return false;
        if (!in.Take(kDistanceExtra[symbol], extra)) return false;
        if (kDistanceBase[symbol] + extra > bytes) return false;
        bytes += length;
    }
}

// Reads a dynamic block's code lengths and builds its two codes.
bool ReadDynamicCodes(Bits& in, Huffman& literals, Huffman& distances) {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!in.Take(5, hlit) || !in.Take(5, hdist) || !in.Take(4, hclen)) return false;
    const int nlit = int(hlit) + 257, ndist = int(hdist) + 1;
    if (nlit > 286 || ndist > 30) return false;
    uint8_t lengths[286 + 30] = {};
    for (uint32_t i = 0; i < hclen + 4; ++i) {
        uint32_t len = 0;
        if (!in.Take(3, len)) return false;
        lengths[kOrder[i]] = uint8_t(len);
    }
    Huffman lengthCode;
    if (!lengthCode.Build(lengths, 19)) return false;
    std::fill(std::begin(lengths), std::end(lengths), uint8_t(0));
    for (int at = 0; at < nlit + ndist;) {
        int symbol = 0;
        if (!lengthCode.Decode(in, symbol)) return false;
        if (symbol < 16) {
            lengths[at++] = uint8_t(symbol);
            continue;
        }
        // 16 repeats the previous length 3-6 times, 17 and 18 put 3-10 and 11-138 zeros.
        uint32_t repeat = 0;
        uint8_t value = 0;
        if (symbol == 16) {
            if (at == 0 || !in.Take(2, repeat)) return false;
            value = lengths[at - 1];
            repeat += 3;
        } else if (symbol == 17) {
            if (!in.Take(3, repeat)) return false;
            repeat += 3;
        } else {
            if (!in.Take(7, repeat)) return false;
            repeat += 11;
        }
        if (at + int(repeat) > nlit + ndist) return false;
        for (; repeat > 0; --repeat)
            lengths[at++] = value;
    }
    if (lengths[256] == 0) return false;  // a block with no end-of-block code cannot end
    return literals.Build(lengths, nlit) && distances.Build(lengths + nlit, ndist);
}

}  // namespace

bool FindFinalBlock(const uint8_t* data, size_t size, FinalBlock& found) {
    Bits in(data, size);
    Huffman literals, distances;
    uint64_t bytes = 0;
    for (;;) {
        const uint64_t header = in.Position();
        uint32_t final = 0, type = 0;
        if (!in.Take(1, final) || !in.Take(2, type)) return false;
        if (type == 0) {
            // Stored: from the next byte boundary, its length, the length's complement, the bytes.
            in.ToByte();
            uint32_t length = 0, complement = 0;
            if (!in.Take(16, length) || !in.Take(16, complement) || (length ^ 0xFFFF) != complement ||
                !in.Skip(uint64_t(length) * 8))
                return false;
            bytes += length;
        } else if (type == 1) {
            uint8_t lengths[kMaxSymbols + 30];
            std::fill(lengths, lengths + 144, uint8_t(8));
            std::fill(lengths + 144, lengths + 256, uint8_t(9));
            std::fill(lengths + 256, lengths + 280, uint8_t(7));
            std::fill(lengths + 280, lengths + 288, uint8_t(8));
            std::fill(lengths + 288, lengths + 318, uint8_t(5));
            literals.Build(lengths, 288);
            distances.Build(lengths + 288, 30);
            if (!WalkSymbols(in, literals, distances, bytes)) return false;
        } else if (type == 2) {
            if (!ReadDynamicCodes(in, literals, distances) || !WalkSymbols(in, literals, distances, bytes))
                return false;
        } else {
            return false;  // the reserved block type
        }
        if (final) {
            found = FinalBlock{header, in.Position(), bytes};
            return true;
        }
    }
}

bool MakeJoinable(std::vector<uint8_t>& stream, uint64_t bytes) {
    FinalBlock block;
    if (!FindFinalBlock(stream.data(), stream.size(), block) || block.bytes != bytes) return false;
    // Only the padding of the last byte may follow the final block.
    if ((block.end + 7) / 8 != stream.size()) return false;
    stream[size_t(block.header >> 3)] &= uint8_t(~(1u << (block.header & 7)));
    // The empty stored block: three zero header bits from the end on (BFINAL 0, type 00), zeros to the
    // byte boundary, then its length 0 and the length's complement.
    const uint64_t headerEnd = block.end + 3;
    const size_t endByte = size_t(block.end >> 3);
    stream.resize(size_t((headerEnd + 7) / 8), 0);
    stream[endByte] &= uint8_t((1u << (block.end & 7)) - 1);
    for (size_t i = endByte + 1; i < stream.size(); ++i)
        stream[i] = 0;
    stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

}  // namespace rastra
