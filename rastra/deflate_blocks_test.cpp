// Finding a deflate stream's final block and making the stream one that another can follow: streams
// made joinable and put one after the other inflate to their inputs one after the other.
#include "rastra/deflate_blocks.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Deflate(const Bytes& input, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, input.size()));
    out.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// Inflates a raw deflate stream whole; empty when zlib refuses it or it does not end where it should.
Bytes Inflate(const Bytes& stream, size_t expected) {
    Bytes out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return {};
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : Bytes{};
}

// Inputs that lead the compressor to every kind of block: stored for noise, fixed for short or flat
// data, dynamic with codes longer than the decoding table's for skewed literals.
Bytes Input(const std::string& kind, size_t size) {
    Bytes bytes(size);
    uint32_t noise = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        if (kind == "noise") {
            bytes[i] = uint8_t(noise >> 24);
        } else if (kind == "flat") {
            bytes[i] = 7;
        } else if (kind == "skewed") {
            // Byte k with probability 2^-(k+1): the rare ones get codes up to 15 bits long.
            int k = 0;
            while (k < 20 && (noise >> k & 1) == 0)
                ++k;
            bytes[i] = uint8_t(k);
        } else {
            bytes[i] = uint8_t(i % 251 < 120 ? i / 3 : noise >> 28);  // runs and repeats between noise
        }
    }
    return bytes;
}

TEST(DeflateBlocks, HandMadeStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        bool ok;
        uint64_t header, end, bytes;
    } cases[] = {
        {"fixed block, end-of-block only", {0x03, 0x00}, true, 0, 10, 0},
        {"stored 'ab', then a final fixed block",
         {0x00, 0x02, 0x00, 0xFD, 0xFF, 'a', 'b', 0x03, 0x00},
         true,
         56,
         66,
         2},
        {"final stored block, empty", {0x01, 0x00, 0x00, 0xFF, 0xFF}, true, 0, 40, 0},
        {"no final block", {0x00, 0x00, 0x00, 0xFF, 0xFF}, false, 0, 0, 0},
        {"stored length and complement disagree", {0x01, 0x02, 0x00, 0xFD, 0xFE, 'a', 'b'}, false, 0, 0, 0},
        {"stored bytes cut short", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b'}, false, 0, 0, 0},
        {"reserved block type", {0x07, 0x00}, false, 0, 0, 0},
        {"a match before the first byte", {0x03, 0x02, 0x00}, false, 0, 0, 0},
        {"empty", {}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rastra::FinalBlock found;
        ASSERT_EQ(rastra::FindFinalBlock(c.stream.data(), c.stream.size(), found), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(found.header, c.header);
        EXPECT_EQ(found.end, c.end);
        EXPECT_EQ(found.bytes, c.bytes);
    }
}

TEST(DeflateBlocks, JoinedLibdeflateStreamsInflateToTheirInputs) {
    struct Case {
        const char* kind;
        size_t size;
        int level;
    } cases[] = {
        {"noise", 200000, 7}, {"flat", 300000, 7}, {"skewed", 300000, 7}, {"mixed", 1 << 20, 7},
        {"mixed", 1, 7},      {"noise", 100, 1},   {"mixed", 70000, 12},
    };
    Bytes joined, expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.size << " level " << c.level);
        const Bytes input = Input(c.kind, c.size);
        Bytes stream = Deflate(input, c.level);
        ASSERT_FALSE(stream.empty());
        if (std::string(c.kind) == "noise") {
            EXPECT_EQ(stream[0] & 6, 0) << "a stored block first";
        }

        rastra::FinalBlock found;
        ASSERT_TRUE(rastra::FindFinalBlock(stream.data(), stream.size(), found));
        EXPECT_EQ(found.bytes, c.size);
        EXPECT_EQ((found.end + 7) / 8, stream.size());
        EXPECT_TRUE(stream[found.header / 8] >> (found.header % 8) & 1) << "BFINAL at the header";

        EXPECT_FALSE(rastra::MakeJoinable(stream, c.size + 1)) << "a stream of other length";
        stream = Deflate(input, c.level);
        ASSERT_TRUE(rastra::MakeJoinable(stream, c.size));
        EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
        joined.insert(joined.end(), stream.begin(), stream.end());
        expected.insert(expected.end(), input.begin(), input.end());
    }
    const Bytes last = Deflate(Input("mixed", 5000), 7);
    joined.insert(joined.end(), last.begin(), last.end());
    const Bytes tail = Input("mixed", 5000);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_TRUE(Inflate(joined, expected.size()) == expected);
}

TEST(DeflateBlocks, DamagedStreamsAreRefusedWithoutReadingPastThem) {
    const Bytes input = Input("mixed", 20000);
    const Bytes stream = Deflate(input, 7);
    rastra::FinalBlock found;
    // Every cut ends inside the final block.
    for (size_t size = 0; size < stream.size(); ++size) {
        const Bytes cut(stream.begin(), stream.begin() + long(size));
        EXPECT_FALSE(rastra::FindFinalBlock(cut.data(), cut.size(), found)) << size;
    }
    // Bytes after the final block are no part of a stream to join.
    Bytes longer = stream;
    longer.push_back(0);
    EXPECT_FALSE(rastra::MakeJoinable(longer, input.size()));
    // Flipped bits either still walk or are refused; a refused stream is never joined.
    for (size_t bit = 0; bit < stream.size() * 8; bit += 37) {
        Bytes damaged = stream;
        damaged[bit / 8] ^= uint8_t(1 << (bit % 8));
        if (rastra::MakeJoinable(damaged, input.size())) {
            EXPECT_EQ(Bytes(damaged.end() - 4, damaged.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
        }
    }
}

}  // namespace
