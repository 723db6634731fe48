/*
 * Implements the scrambled record store declared in crypt_profile.h. Open resets the in-memory
 * block, and Load reads the header, clamps the claimed size to what the file holds, and
 * unscrambles the record area. Load then hands the area to Repair, which walks the records, cuts
 * the count and size back to the last sound one and notes why in damage_. Lookup walks the records
 * from the start on every query and leaves the match's offsets in the found* fields, which Get,
 * Find and Set use next. Set resizes a value in place or appends a record and marks the store
 * modified, and Close calls Save only for a modified store with a path.
 */
#include "setup/common/crypt_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/ui_services.h"
#include "setup/common/decimal_text.h"
#include "setup/common/profile_key.h"
#include "setup/common/text_limits.h"

namespace setup {

namespace {

// Load compares only the first five bytes, while Save always writes all eight.
constexpr char kMarker[8] = {'Q', 'M', 'R', 'V', 0, 0, 0, 0};
// The header is the 8-byte marker followed by the record-area size and the record count at offsets
// 8 and 12. Each record starts with two 4-byte lengths.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRecordHeader = 8;
// The dump shows tags up to this length and at most this many bytes of a tag or value.
constexpr std::uint32_t kDumpMaxTag = 255;
constexpr std::size_t kDumpText = 259;

using platform::Diagnostic;

// Writes little-endian whatever the host's byte order; GetU32 is its inverse.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Up to kDumpText bytes as a zero-terminated text.
std::string DumpText(const std::uint8_t* p, std::size_t n) {
    // Passing through c_str() cuts the text at its first zero byte, so a value "a\0b" is shown as
    // "a".
    return std::string(reinterpret_cast<const char*>(p), std::min(n, kDumpText)).c_str();
}

}  // namespace

// Each of the two passes XORs every byte with the top byte of a state that is multiplied after
// each byte. The byte stream depends only on the key and the position, so a second call with the
// same key restores the data. Both passes start from an odd state: key | 1 and key * 2 + 1.
void CryptProfile::Scramble(std::uint32_t key, std::uint8_t* data, std::size_t size) {
    if (key == 0) return;
    const std::uint32_t m1 = kScrambleTable[5] + kScrambleTable[3];
    const std::uint32_t m2 = kScrambleTable[7] + kScrambleTable[1];
    std::uint32_t s = key | 1u;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] ^= std::uint8_t(s >> 24);
        s *= m1;
    }
    s = key * 2u + 1u;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] ^= std::uint8_t(s >> 24);
        s *= m2;
    }
}

// Does no bounds check of its own; callers test the offset against size_ or the capacity before
// reading.
std::uint32_t CryptProfile::ReadU32(std::size_t at) const {
    return GetU32(data_.data() + at);
}

void CryptProfile::WriteU32(std::size_t at, std::uint32_t value) {
    PutU32(data_.data() + at, value);
}

// Only ever enlarges the block. The new bytes are zero, so a record header read just past the data
// reads as the 0/0 end mark.
void CryptProfile::Grow(std::size_t capacity) {
    if (capacity > data_.size()) data_.resize(capacity, 0);
}

// Close first saves and frees any store opened before. The block starts as kGrowth zero bytes.
// modified_ is cleared after Load so that the cuts Repair makes do not count as changes.
void CryptProfile::Open(const std::string& path, std::uint32_t key) {
    Close();
    path_ = path;
    key_ = key;
    data_.assign(kGrowth, 0);
    size_ = count_ = 0;
    error_ = marker_ = false;
    damage_.clear();
    if (!path_.empty()) Load();
    modified_ = false;
}

// data_ is released with shrink_to_fit, while path_, key_ and damage_ keep their values.
bool CryptProfile::Close() {
    bool ok = true;
    if (!path_.empty() && modified_) ok = Save();
    modified_ = false;
    data_.clear();
    data_.shrink_to_fit();
    size_ = count_ = 0;
    return ok;
}

// The record area is copied before scrambling so data_ stays readable, and only the first size_
// bytes are written. For example, one "Title"="Shader" record gives a file of 16 + 19 = 35 bytes.
bool CryptProfile::Save() {
    if (path_.empty()) return false;
    std::vector<std::uint8_t> bytes(kHeaderSize + size_);
    std::memcpy(bytes.data(), kMarker, sizeof kMarker);
    PutU32(bytes.data() + 8, size_);
    PutU32(bytes.data() + 12, count_);
    std::copy(data_.begin(), data_.begin() + size_, bytes.begin() + kHeaderSize);
    Scramble(key_, bytes.data() + kHeaderSize, size_);
    return platform::ReplaceFileContents(
        path_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A file that cannot be opened leaves an empty store with no damage noted, and Repair is not run.
// marker_ is set only once the marker matches.
void CryptProfile::Load() {
    size_ = count_ = 0;
    error_ = false;
    FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) return;
    std::uint8_t header[kHeaderSize];
    const std::size_t headerRead = std::fread(header, 1, kHeaderSize, file);
    if (headerRead == kHeaderSize && std::memcmp(header, kMarker, 5) == 0) {
        marker_ = true;
        std::uint32_t size = GetU32(header + 8);
        count_ = GetU32(header + 12);
        // A header may claim more than the file holds: only what is there is taken, so a damaged size
        // never makes the store reserve gigabytes.
        struct stat st;
        // This compares the claimed size with the file's actual length. For example, a claim of
        // 0xFFFFFFF0 bytes over a 21-byte area is cut to 21 and reported. A claim of 10 over the
        // same area leaves 11 trailing bytes unread and reports them.
        if (fstat(fileno(file), &st) == 0 && st.st_size >= off_t(kHeaderSize)) {
            const std::uint64_t held = std::uint64_t(st.st_size) - kHeaderSize;
            if (size > held) {
                damage_ = "its header claims " + std::to_string(size) + " bytes of records, the file holds " +
                          std::to_string(held);
                size = std::uint32_t(held);
            } else if (size < held) {
                damage_ = std::to_string(held - size) + " bytes lie behind its record area";
            }
        }
        // Growing keeps kGrowth spare bytes beyond the area to be read.
        if (data_.size() < size) Grow(std::size_t(size) + kGrowth);
        // size_ becomes what fread actually delivered, which may be less than the claim.
        size_ = std::uint32_t(std::fread(data_.data(), 1, size, file));
        // With a wrong key the unscrambled bytes are noise, which Repair then cuts back.
        Scramble(key_, data_.data(), size_);
    } else if (headerRead > 0) {
        damage_ = headerRead < kHeaderSize ? "its header is cut short" : "it does not start with the marker";
    }
    std::fclose(file);
    Repair();
}

// Walks the records from offset 0 until count_ is reached or a record is broken. A record is
// broken when there is no room for its header, it is a 0/0 end mark, its tag is over kMaxTag, or
// it ends past size_. For example, a header count of 3 with a 0/0 mark after a first 10-byte
// record stops at n = 1 and p = 10, so count_ goes 3 → 1 and size_ goes 29 → 10.
void CryptProfile::Repair() {
    std::size_t p = 0;
    std::uint32_t n = 0;
    for (; n < count_; ++n) {
        if (p >= data_.size() || p + kRecordHeader > data_.size()) {
            Diagnostic("CryptProfile:  p - Data >= MemData->Capa");
            break;
        }
        const std::uint32_t sizeTag = ReadU32(p), sizeVal = ReadU32(p + 4);
        if (sizeTag == 0 && sizeVal == 0) {
            Diagnostic("CryptProfile: Null termnated.");
            break;
        }
        if (sizeTag > kMaxTag) {
            Diagnostic("CryptProfile Error: tag->SizeTag:%d > %d : so break", int(sizeTag), int(kMaxTag));
            break;
        }
        // A record that runs past the data read is as broken as a too long tag.
        const std::uint64_t end = std::uint64_t(p) + kRecordHeader + sizeTag + sizeVal;
        if (end > size_) {
            Diagnostic("CryptProfile Error: record %d ends at %llu > SizeOfData %d : so break", int(n),
                       static_cast<unsigned long long>(end), int(size_));
            break;
        }
        p = std::size_t(end);
    }
    // Bytes behind the last record are cut too: records are reached only by walking, so a record
    // appended behind them could never be found.
    if (n < count_ || p != size_) {
        // A reason already recorded by Load takes precedence over the walk's summary.
        if (damage_.empty()) {
            damage_ = "its header claims " + std::to_string(count_) + " records in " + std::to_string(size_) +
                      " bytes, " + std::to_string(n) + " in " + std::to_string(p) +
                      " bytes are sound (a damaged file, or one scrambled with another key)";
        }
        Diagnostic("CryptProfile: correct numData %d -> %d sizeData %d -> %d", int(count_), int(n),
                   int(size_), int(p));
        count_ = n;
        size_ = std::uint32_t(p);
        if (data_.size() < size_) {
            Diagnostic("CryptProfile: correct realocate %d", int(size_));
            Grow(std::size_t(size_) + kGrowth);
        }
    }
}

// Every call rescans from the first record. A 0/0 mark met here also trims count_ and size_, which
// is why Lookup is not const.
bool CryptProfile::Lookup(std::string_view tag) {
    std::size_t p = 0;
    for (std::uint32_t n = 0; n < count_; ++n) {
        if (p + kRecordHeader > size_ || p + kRecordHeader > data_.size()) return false;
        const std::uint32_t sizeTag = ReadU32(p), sizeVal = ReadU32(p + 4);
        if (sizeTag == 0 && sizeVal == 0) {
            Diagnostic("Null termnated. so correct numData %d -> %d sizeData %d -> %d", int(count_), int(n),
                       int(size_), int(p));
            count_ = n;
            size_ = std::uint32_t(p);
            return false;
        }
        if (sizeTag > kMaxTag) {
            Diagnostic("Read Error: File Broken. (Get/ SizeTag:%d)", int(sizeTag));
            Diagnostic("n=%d: NumberOfData:%d SizeOfData=%d file: %s", int(n), int(count_), int(size_),
                       path_.c_str());
            Dump();
            return false;
        }
        const std::size_t end = p + kRecordHeader + sizeTag + sizeVal;
        if (end > size_ || end > data_.size()) return false;
        // Tags compare by length first and then byte for byte, so "title" and "Title" are separate
        // records and "Titl" never matches "Title".
        if (sizeTag == tag.size() &&
            std::memcmp(data_.data() + p + kRecordHeader, tag.data(), tag.size()) == 0) {
            foundRecord_ = p;
            foundValue_ = p + kRecordHeader + sizeTag;
            foundLength_ = sizeVal;
            return true;
        }
        p = end;
    }
    return false;
}

// In the error state the lookup is skipped and the fallback is used. An exception from Lookup sets
// the error state, which lasts until the next Open and makes Set refuse.
std::size_t CryptProfile::Get(std::string_view tag, const char* fallback, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    bool found = false;
    if (!error_) {
        try {
            found = Lookup(tag);
        } catch (const std::exception&) {
            Diagnostic("CryptProfile exception / Get");
            error_ = true;
            size_ = count_ = 0;
        }
    }
    if (found) {
        // With a fallback, one byte is kept back for the terminator: an 8-byte value into a 4-byte
        // buffer copies 3 bytes. Without a fallback it copies 4 bytes and adds nothing.
        const std::size_t n = std::min(foundLength_, fallback ? size - 1 : size);
        std::memcpy(buffer, data_.data() + foundValue_, n);
        if (fallback) buffer[n] = '\0';
        return n;
    }
    if (!fallback) return 0;
    // The fallback is cut to the buffer and to kMaxDefault - 1. For example, "a long default" into
    // a 6-byte buffer copies 5 bytes.
    const std::size_t n = std::min({std::strlen(fallback), size - 1, kMaxDefault - 1});
    std::memcpy(buffer, fallback, n);
    buffer[n] = '\0';
    return n;
}

std::string CryptProfile::Get(std::string_view tag, std::string_view fallback, std::size_t size) {
    // The fallback is additionally capped at kMaxDefault, even when size is larger.
    if (const auto value = Find(tag)) return CutText(*value, size);
    return CutText(fallback, std::min(size, kMaxDefault));
}

int CryptProfile::GetInt(std::string_view tag, int fallback) {
    // An empty default makes a missing tag and an empty value both return the fallback. Otherwise
    // the leading number is read, so "123abc" gives 123 and "abc" gives 0.
    const std::string text = Get(tag, "", 39);
    return text.empty() ? fallback : LeadingInteger(text);
}

// Returns the whole value, including embedded zero bytes; the error state reads as missing.
std::optional<std::string> CryptProfile::Find(std::string_view tag) {
    if (error_ || !Lookup(tag)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data_.data()) + foundValue_, foundLength_);
}

// Const, so unlike Lookup it stops at a bad record without trimming the store.
std::vector<std::pair<std::string, std::string>> CryptProfile::Records() const {
    std::vector<std::pair<std::string, std::string>> records;
    std::size_t p = 0;
    for (std::uint32_t n = 0; n < count_ && p + kRecordHeader <= size_; ++n) {
        const std::uint32_t sizeTag = ReadU32(p), sizeVal = ReadU32(p + 4);
        const std::size_t end = p + kRecordHeader + sizeTag + sizeVal;
        if ((sizeTag == 0 && sizeVal == 0) || sizeTag > kMaxTag || end > size_) break;
        const char* bytes = reinterpret_cast<const char*>(data_.data()) + p + kRecordHeader;
        records.emplace_back(std::string(bytes, sizeTag), std::string(bytes + sizeTag, sizeVal));
        p = end;
    }
    return records;
}

// Every refusal happens before modified_ is set, so a refused call leaves the store unchanged.
bool CryptProfile::Set(std::string_view tag, const void* value, std::size_t length) {
    if (error_) {
        Diagnostic("Static IsError");
        return false;
    }
    if (tag.size() > kMaxTag) {
        Diagnostic("CryptProfile Error: Set tag->SizeTag:%d > %d : refused", int(tag.size()), int(kMaxTag));
        return false;
    }
    // An empty tag with an empty value would write the 0/0 end mark and hide every later record.
    if (tag.empty() && length == 0) {
        Diagnostic("CryptProfile Error: Set empty tag and value : refused");
        return false;
    }
    // state records how far the update got, for the diagnostic in the catch below.
    int state = 0;
    try {
        state = 1;
        modified_ = true;
        const bool found = Lookup(tag);
        // The new size must stay a 32-bit count.
        const std::uint64_t newSize = found ? std::uint64_t(size_) - foundLength_ + length
                                            : std::uint64_t(size_) + kRecordHeader + tag.size() + length;
        // Leaving kGrowth of headroom keeps a later Grow to newSize + kGrowth within 32 bits.
        if (newSize > UINT32_MAX - kGrowth) {
            Diagnostic("req:%llu sizeOrg:%d capa:%d", static_cast<unsigned long long>(newSize), int(size_),
                       int(data_.size()));
            return false;
        }
        // To replace, the bytes after the old value shift to the value's new end, and then the
        // record's SizeVal is rewritten; record order is unchanged. For example, changing A from
        // "1234" to "0123456789" moves B and C 6 bytes to the right, and size_ grows by 6.
        if (found) {
            state = 2;
            const std::size_t tail = foundValue_ + foundLength_;
            const std::size_t tailLength = size_ - tail;
            if (length != foundLength_) {
                if (newSize > data_.size()) Grow(std::size_t(newSize) + kGrowth);
                const std::size_t moved = foundValue_ + length;
                if (moved + tailLength > data_.size()) {
                    Diagnostic("Move req:%d capa:%d", int(moved + tailLength), int(data_.size()));
                    return false;
                }
                // memmove is needed because source and target overlap whenever the value grows or
                // shrinks.
                std::memmove(data_.data() + moved, data_.data() + tail, tailLength);
                WriteU32(foundRecord_ + 4, std::uint32_t(length));
            }
            state = 3;
            if (foundValue_ + length > data_.size()) {
                Diagnostic("req:%d sizeOrg:%d capa:%d", int(foundValue_ + length), int(foundLength_),
                           int(data_.size()));
                Diagnostic("move:%d length:%d", int(foundValue_), int(length));
                return false;
            }
            if (length > 0) std::memcpy(data_.data() + foundValue_, value, length);
            foundLength_ = length;
            size_ = std::uint32_t(newSize);
            return true;
        }
        // A new record is appended at size_, behind all existing ones, so insertion order is file
        // order.
        state = 4;
        if (newSize > data_.size()) Grow(std::size_t(newSize) + kGrowth);
        std::uint8_t* p = data_.data() + size_;
        PutU32(p, std::uint32_t(tag.size()));
        PutU32(p + 4, std::uint32_t(length));
        if (!tag.empty()) std::memcpy(p + kRecordHeader, tag.data(), tag.size());
        if (length > 0) std::memcpy(p + kRecordHeader + tag.size(), value, length);
        ++count_;
        size_ = std::uint32_t(newSize);
        return true;
    } catch (const std::exception&) {
        Diagnostic("CryptProfile exception / Set, State=%d SizeOfData:%d Capa:%d", state, int(size_),
                   int(data_.size()));
        if (state >= 3) {
            const std::string shownValue(static_cast<const char*>(value), std::min(length, kDumpText));
            Diagnostic("testKey:%s testVal:%s testLen:%d", std::string(tag).c_str(), shownValue.c_str(),
                       int(length));
        }
        return false;
    }
}

// Walks the records like Records does, but stops at tags longer than kDumpMaxTag. Each tag and
// value is shown cut at kDumpText bytes and at any zero byte. For example, a 300-byte tag ends the
// dump with two error lines after the earlier records.
void CryptProfile::Dump() {
    Diagnostic("NumberOfData:%d SizeOfData:%d Capa:%d", int(count_), int(size_), int(data_.size()));
    std::size_t p = 0;
    for (std::uint32_t n = 0; n < count_ && p + kRecordHeader <= size_; ++n) {
        const std::uint32_t sizeTag = ReadU32(p), sizeVal = ReadU32(p + 4);
        if (sizeTag > kDumpMaxTag) {
            Diagnostic("Error: Dump tag->SizeTag:%d > %d : so break", int(sizeTag), int(kDumpMaxTag));
            Diagnostic("n=%d: NumberOfData:%d", int(n), int(count_));
            break;
        }
        const std::size_t end = p + kRecordHeader + sizeTag + sizeVal;
        if (end > size_) break;
        const std::uint8_t* tag = data_.data() + p + kRecordHeader;
        Diagnostic("Tag:  %s (%d)    Val:  %s (%d)", DumpText(tag, sizeTag).c_str(), int(sizeTag),
                   DumpText(tag + sizeTag, sizeVal).c_str(), int(sizeVal));
        p = end;
    }
}

}  // namespace setup
