// The scrambled tagged key-value store of the portal and title profiles.
//
// File layout (numbers little-endian):
//   0   8  marker "QMRV" and four zero bytes
//   8   4  SizeOfData, the bytes of the record area
//   12  4  NumberOfData, the number of records
//   16     the record area, scrambled
// A record: SizeTag (4 bytes, at most 4096), SizeVal (4 bytes), the tag, the value; no terminators,
// no padding. A record with SizeTag 0 and SizeVal 0 ends the valid data. Tags match byte for byte.
//
// The store never rejects a damaged file: it is cut back to its last sound record when loaded, and
// a file without the marker reads as empty. Problems are reported through the diagnostic box, and
// Damage() tells a writer that saving would replace the file with less than it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace setup {

class CryptProfile {
  public:
    static constexpr std::uint32_t kMaxTag = 4096;
    static constexpr std::size_t kGrowth = 4096;
    // The most a default text copied by Get may take, terminator included.
    static constexpr std::size_t kMaxDefault = 260;

    CryptProfile() = default;
    // Saves a modified store, as Close does.
    ~CryptProfile() { Close(); }
    CryptProfile(const CryptProfile&) = delete;
    CryptProfile& operator=(const CryptProfile&) = delete;

    // Remembers path and key and loads the file when the path is not empty (a store without a file
    // otherwise). The store counts as unchanged afterwards.
    void Open(const std::string& path, std::uint32_t key);
    // Saves when there is a path and the store was modified, then frees the data. False only when a
    // needed save failed.
    bool Close();
    // Writes the file by the rules of platform/file_replace.h (atomically, never over a read-only file,
    // through a link to its target). False without a path or when the file cannot be written.
    bool Save();

    // Copies the tag's value into `buffer`: with a `fallback`, at most size - 1 bytes and a terminating
    // zero; without one, at most `size` bytes and no terminator. A missing tag (or the error state)
    // copies the fallback (cut to the buffer and to kMaxDefault), or nothing without one. Returns the
    // number of bytes copied, the terminator not counted.
    std::size_t Get(std::string_view tag, const char* fallback, char* buffer, std::size_t size);
    // The value as text, cut as a buffer of `size` bytes would cut it (on a character boundary), or
    // `fallback` when the tag is missing.
    std::string Get(std::string_view tag, std::string_view fallback = "", std::size_t size = 256);
    // The value read as a decimal integer (leading blanks, a sign and the leading digits); `fallback`
    // when the tag is missing or its value empty.
    int GetInt(std::string_view tag, int fallback);
    // The whole value, or nothing when the tag is missing.
    std::optional<std::string> Find(std::string_view tag);
    // Every record, in file order.
    std::vector<std::pair<std::string, std::string>> Records() const;

    // Inserts or replaces a record. Refused (false) in the error state, for a tag longer than kMaxTag
    // and for an empty tag with an empty value (which would end the data).
    bool Set(std::string_view tag, const void* value, std::size_t length);
    bool SetText(std::string_view tag, std::string_view text) { return Set(tag, text.data(), text.size()); }

    // Reports the counts and every record through the diagnostic box.
    void Dump();

    // True when a file with the marker was loaded.
    bool HasMarker() const { return marker_; }
    // Why the loaded file could not be taken whole (a header cut short or without the marker, a size
    // beyond the file's end, records cut by the repair, bytes behind the records); empty when it was
    // taken whole, empty or missing. A file scrambled with another key reads as damaged.
    const std::string& Damage() const { return damage_; }
    bool IsModified() const { return modified_; }
    bool IsError() const { return error_; }
    std::uint32_t NumberOfData() const { return count_; }
    std::uint32_t SizeOfData() const { return size_; }
    std::size_t Capacity() const { return data_.size(); }

    // Scrambles (and, applied again, unscrambles) a record area with `key`; key 0 leaves it as it is.
    static void Scramble(std::uint32_t key, std::uint8_t* data, std::size_t size);

  private:
    void Load();
    void Repair();
    // Walks the records for `tag`; true when found, with the record's place kept in found*.
    bool Lookup(std::string_view tag);
    void Grow(std::size_t capacity);
    std::uint32_t ReadU32(std::size_t at) const;
    void WriteU32(std::size_t at, std::uint32_t value);

    std::string path_;
    std::uint32_t key_ = 0;
    std::vector<std::uint8_t> data_;  // the record area; its size is the block's capacity
    std::uint32_t size_ = 0;          // SizeOfData
    std::uint32_t count_ = 0;         // NumberOfData
    bool modified_ = false;
    bool error_ = false;
    bool marker_ = false;
    std::string damage_;
    std::size_t foundRecord_ = 0;  // start of the last record found
    std::size_t foundValue_ = 0;   // start and length of its value
    std::size_t foundLength_ = 0;
};

}  // namespace setup
