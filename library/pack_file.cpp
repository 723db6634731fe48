/*
 * Reads and writes a pack file: a fixed-size header with a magic text, the style count, the entry
 * count, the total data size and, for each entry, a source path, a stored name and a size,
 * followed by the entries' bytes back to back in header order. PackBuilder collects entries from
 * files, or from text held in replaced_, keeps total equal to the sum of sizes and gives each
 * entry a stored name no other entry has. Write then sends the header and the data to a temporary
 * file that is renamed over the target. PackReader::Open checks the header against the file before
 * ReadEntry streams one entry's bytes from the offset the sizes before it imply.
 */
#include "library/pack_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/temporary_files.h"

namespace {

// Seven characters plus the NUL fill the eight bytes, and the header copies all eight, so GetText
// finds the end of the magic.
constexpr char kMagic[8] = "Shader1";
// The first 24 bytes hold the magic (0–7), the style count (8–11), the entry count (12–15) and the
// total (16–23). Three 65536-byte tables follow: source paths and stored names at kPackTextField
// bytes per entry, then sizes at 8 bytes per entry.
constexpr int64_t kSourcesAt = 24, kNamesAt = 24 + 65536, kSizesAt = 24 + 2 * 65536;

bool IsFile(const std::string& path) {
    struct stat s {};
    // Only a regular file counts; a failed stat gives false.
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat s {};
    // -1 marks a failed stat, which callers test for.
    return ::stat(path.c_str(), &s) == 0 ? static_cast<int64_t>(s.st_size) : -1;
}

// Least significant byte first. Example: value 0x0102 with size 2 writes 0x02 and then 0x01. The
// bytes at..at+size-1 must already exist.
void PutLittle(std::string& bytes, int64_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

uint64_t GetLittle(const std::string& bytes, int64_t at, int size) {
    uint64_t v = 0;
    // Reading from the highest byte down undoes PutLittle, so the bytes 0x02, 0x01 give back
    // 0x0102.
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// A NUL-terminated text field; false when it has no NUL.
bool GetText(const std::string& bytes, int64_t at, std::string& text) {
    const char* field = bytes.data() + at;
    // The search covers only this field, so a field with no NUL is rejected instead of running
    // into the next one.
    const void* end = std::memchr(field, '\0', kPackTextField);
    if (!end) return false;
    text.assign(field, static_cast<const char*>(end) - field);
    return true;
}

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // The extension keeps its dot and only the last one counts: "a.tar.gz" gives ".gz", and a name
    // with no dot gives an empty string.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A zero or negative result from write ends the loop with false; short writes are
        // continued from where they stopped.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool NameTaken(const std::vector<PackEntry>& entries, const std::string& name) {
    for (const PackEntry& e : entries)
        if (platform::SamePathIgnoringCase(e.storedName, name)) return true;
    return false;
}

// `name`, or "stem-N.ext" with the first N from 2 that no entry has.
std::string UniqueName(const std::vector<PackEntry>& entries, const std::string& name) {
    if (!NameTaken(entries, name)) return name;
    // Example: with "a.png" taken, the tries are "a-2.png", then "a-3.png"; a name without an
    // extension, "a", becomes "a-2".
    const std::string extension = ExtensionOf(name);
    const std::string stem = name.substr(0, name.size() - extension.size());
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (!NameTaken(entries, candidate)) return candidate;
    }
}

}  // namespace

int64_t CopyPieces(int in, int out, int64_t size) {
    // Returns how many bytes were copied, which is less than size when the input ends early or a
    // call fails. Both descriptors are used at their current offsets.
    int64_t done = 0;
    bool kernel = true;
    std::unique_ptr<char[]> piece;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(size - done, kPackCopyPiece));
        ssize_t n = kernel ? ::copy_file_range(in, nullptr, out, nullptr, want, 0) : -1;
        if (n < 0 && kernel &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernel = false;  // across file systems or without the call: through a buffer
            n = -1;
        }
        if (!kernel) {
            // The buffer is allocated once, on the first buffered piece.
            if (!piece) piece.reset(new char[kPackCopyPiece]);
            n = ::read(in, piece.get(), want);
            // When the write fails, this piece is not counted in the result.
            if (n > 0 && !WriteAll(out, piece.get(), static_cast<std::size_t>(n))) return done;
        }
        // A zero read means the input ended before size bytes were copied.
        if (n <= 0) return done;
        done += n;
    }
    return done;
}

std::string FormatPackSize(int64_t bytes) {
    struct Unit {
        double scale;
        const char* suffix;
    };
    // Units are powers of ten, tried from the largest down.
    const Unit units[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "K"}};
    char text[32];
    for (const Unit& u : units) {
        const double scaled = static_cast<double>(bytes) / u.scale;
        if (scaled < 1) continue;
        const long long whole = static_cast<long long>(scaled);
        // The one decimal digit is cut off, not rounded. Example: 1,560,000 bytes scales to 1.56
        // in M, giving whole 1 and digit 5, so "1.5M"; 2,000,000 gives "2M".
        const int digit = static_cast<int>((scaled - whole) * 10);
        if (digit > 0)
            std::snprintf(text, sizeof text, "%lld.%d%s", whole, digit, u.suffix);
        else
            std::snprintf(text, sizeof text, "%lld%s", whole, u.suffix);
        return std::string(text).substr(0, 15);
    }
    // Below 1000 the plain count is shown, followed by a space, as in "999 ".
    std::snprintf(text, sizeof text, "%lld ", static_cast<long long>(bytes));
    return text;
}

bool SafeStoredName(const std::string& name) {
    // Rejects an empty name, "." and "..", and any name holding '/', so a stored name is always a
    // single path component.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string PackHeaderBytes(int styles, const std::vector<PackEntry>& entries, int64_t total) {
    // The header starts zero-filled, so any text field cut to kPackTextField-1 bytes still ends
    // with a NUL.
    std::string header(static_cast<std::size_t>(kPackHeaderSize), '\0');
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    PutLittle(header, 8, static_cast<uint32_t>(styles), 4);
    PutLittle(header, 12, static_cast<uint32_t>(entries.size()), 4);
    PutLittle(header, 16, static_cast<uint64_t>(total), 8);
    // The tables take at most kPackMaxFiles entries.
    for (std::size_t i = 0; i < entries.size() && i < kPackMaxFiles; ++i) {
        const PackEntry& e = entries[i];
        std::memcpy(header.data() + kSourcesAt + i * kPackTextField, e.sourcePath.data(),
                    std::min<std::size_t>(e.sourcePath.size(), kPackTextField - 1));
        std::memcpy(header.data() + kNamesAt + i * kPackTextField, e.storedName.data(),
                    std::min<std::size_t>(e.storedName.size(), kPackTextField - 1));
        PutLittle(header, kSizesAt + static_cast<int64_t>(i) * 8, static_cast<uint64_t>(e.size), 8);
    }
    return header;
}

void PackBuilder::Fail(int stringId, const std::string& path) {
    // The message is the string's text, a space, then the path.
    errors.push_back(std::string(FilterString(stringId)) + " " + path);
}

std::string PackBuilder::Resolve(const std::string& path, const std::string& defaultFolder) const {
    // A path that holds '/' and names a file is taken as it stands.
    if (path.find('/') != std::string::npos && IsFile(path)) return path;
    const std::string name(platform::FileNamePart(path));
    if (name.empty()) return {};
    // Otherwise the file name part is looked for in workFolder first, then defaultFolder; an empty
    // folder is skipped, and nothing found gives an empty string.
    for (const std::string& folder : {workFolder, defaultFolder}) {
        if (folder.empty()) continue;
        const std::string candidate = platform::JoinPath(folder, name);
        if (IsFile(candidate)) return candidate;
    }
    return {};
}

bool PackBuilder::Holds(const std::string& path) const {
    return Find(path) != nullptr;
}

const PackEntry* PackBuilder::Find(const std::string& path) const {
    // The returned pointer points into entries and is invalidated when push_back reallocates it.
    for (const PackEntry& e : entries)
        if (platform::SamePathIgnoringCase(e.sourcePath, path)) return &e;
    return nullptr;
}

void PackBuilder::Replace(std::size_t i, const std::string& text) {
    PackEntry& e = entries[i];
    // total moves by the difference. Example: a 100-byte entry replaced by 40 bytes of text lowers
    // total by 60. Write sends this text in place of the source file.
    total += static_cast<int64_t>(text.size()) - e.size;
    e.size = static_cast<int64_t>(text.size());
    replaced_[i] = text;
}

bool PackBuilder::AddPackEntry(const std::string& path, const std::string& defaultFolder, bool asTheme) {
    // A full pack refuses the entry without adding an error.
    if (entries.size() >= kPackMaxFiles) return false;
    const std::string resolved = Resolve(path, defaultFolder);
    if (resolved.empty()) {
        Fail(kStringPackFileNotFound, path);
        return false;
    }
    // A path already held gives true without a second entry, so callers that need to know compare
    // entries.size() before and after.
    if (Holds(resolved)) return true;
    std::string stored(platform::FileNamePart(resolved));
    if (resolved.find('/') == std::string::npos) return false;
    // A theme is stored under the pack's stem with the theme's extension, and fails when that name
    // cannot be made.
    if (asTheme && (stored = ThemeName(stored)).empty()) return false;
    stored = UniqueName(entries, stored);
    std::ifstream in(resolved, std::ios::binary);
    // The stream only confirms the file can be opened; the size comes from stat.
    const int64_t size = FileSize(resolved);
    if (!in || size < 0) {
        Fail(kStringPackCannotOpen, resolved);
        return false;
    }
    entries.push_back({resolved, stored, size});
    total += size;
    return true;
}

std::string PackBuilder::ThemeName(const std::string& themeFile) const {
    // Example: pack "home.pck" with theme "x.ass" gives "home.ass"; a pack name with no dot, or a
    // theme with no extension, gives an empty string.
    const std::string packName(platform::FileNamePart(packPath));
    const std::size_t dot = packName.rfind('.');
    const std::string themeExtension = ExtensionOf(themeFile);
    if (dot == std::string::npos || themeExtension.empty()) return {};
    return packName.substr(0, dot) + themeExtension;
}

bool PackBuilder::AddThemeText(const std::string& sourcePath, const std::string& text) {
    if (entries.size() >= kPackMaxFiles) return false;
    const std::string stored = ThemeName(std::string(platform::FileNamePart(sourcePath)));
    if (stored.empty()) return false;
    // The size starts at 0, so the Replace that follows sets both the entry's size and total from
    // the text.
    entries.push_back({sourcePath, UniqueName(entries, stored), 0});
    Replace(entries.size() - 1, text);
    return true;
}

bool PackBuilder::Write(const std::string& target) {
    // Written beside the target and renamed into place: a failed write never leaves half a pack.
    // The name is this run's own, so that two runs writing one pack never write into one file.
    static std::atomic<unsigned> runs{0};
    std::string temporary;
    int out = -1;
    // O_EXCL makes open fail with EEXIST when the name already exists; the next attempt then takes
    // a new counter value. Any other error ends the attempts.
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        temporary = target + "." + std::to_string(::getpid()) + "-" + std::to_string(runs++) + ".part";
        out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        Fail(kStringPackCannotMake, target);
        return false;
    }
    const platform::RemovedOnInterrupt removed(temporary);
    const std::string header = PackHeaderBytes(styles, entries, total);
    bool ok = WriteAll(out, header.data(), header.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& e = entries[i];
        if (!ok) break;
        // Text held in replaced_ is written instead of reading the source file.
        if (const auto text = replaced_.find(i); text != replaced_.end()) {
            ok = WriteAll(out, text->second.data(), text->second.size());
            continue;
        }
        const int in = ::open(e.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            Fail(kStringPackCannotOpen, e.sourcePath);
            ok = false;
            break;
        }
        // The bytes go across in pieces of 65536, inside the kernel where it can.
        if (CopyPieces(in, out, e.size) != e.size) {
            Fail(kStringPackCannotOpen, e.sourcePath);
            ok = false;
        }
        ::close(in);
    }
    // A close that fails counts as a failed write.
    if (::close(out) != 0) ok = false;
    if (!ok) {
        // The generic message is added only when no more specific one was recorded.
        if (errors.empty()) Fail(kStringPackCannotWrite, target);
        std::remove(temporary.c_str());
        return false;
    }
    // The target is replaced only after every byte is written and the file is closed.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        Fail(kStringPackCannotWrite, target);
        return false;
    }
    return true;
}

int64_t PackReader::DataOffset(std::size_t i) const {
    // An entry's data starts after the header and all earlier entries. Example: sizes 10 and 20
    // put entry 2 at kPackHeaderSize + 30.
    int64_t at = kPackHeaderSize;
    for (std::size_t k = 0; k < i; ++k)
        at += entries[k].size;
    return at;
}

bool PackReader::Open(const std::string& packPath) {
    path = packPath;
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = kStringPackCannotOpen;
        return false;
    }
    std::string header(static_cast<std::size_t>(kPackHeaderSize), '\0');
    in.read(header.data(), kPackHeaderSize);
    if (in.gcount() != kPackHeaderSize) {
        error = kStringPackCannotLoad;
        return false;
    }
    std::string magic;
    // The magic is compared ignoring case.
    if (!GetText(header, 0, magic) || !platform::SamePathIgnoringCase(magic, kMagic)) {
        error = kStringPackWrongFormat;
        return false;
    }
    // The broken-pack code is set before the field checks, so every later false return reports it;
    // success resets it to 0.
    error = kStringPackBroken;
    styles = static_cast<int32_t>(GetLittle(header, 8, 4));
    const int32_t files = static_cast<int32_t>(GetLittle(header, 12, 4));
    total = static_cast<int64_t>(GetLittle(header, 16, 8));
    // Both counts must be at least 1 and within their limits.
    if (styles < 1 || styles > kPackMaxStyles || files < 1 || files > kPackMaxFiles) return false;
    // Every size must be real: none negative, each within the data the file holds, and the header's
    // total equal to their sum.
    const int64_t available = FileSize(path) - kPackHeaderSize;
    int64_t sum = 0;
    for (int i = 0; i < files; ++i) {
        PackEntry e;
        e.size = static_cast<int64_t>(GetLittle(header, kSizesAt + int64_t(i) * 8, 8));
        // Subtracting from available, rather than adding to sum, keeps the test from overflowing
        // when a size is near the int64_t limit.
        if (e.size < 0 || e.size > available || sum > available - e.size) return false;
        sum += e.size;
        if (!GetText(header, kSourcesAt + int64_t(i) * kPackTextField, e.sourcePath) ||
            !GetText(header, kNamesAt + int64_t(i) * kPackTextField, e.storedName) ||
            !SafeStoredName(e.storedName))
            return false;
        entries.push_back(std::move(e));
    }
    if (sum != total) return false;
    error = 0;
    return true;
}

// Each call opens its own stream and hands the entry's bytes to sink in pieces of at most
// kPackCopyPiece. It returns false for an index out of range, a short read, or a sink that returns
// false, and that false also stops the reading.
bool PackReader::ReadEntry(std::size_t i, const std::function<bool(const char*, std::size_t)>& sink) {
    if (i >= entries.size()) return false;
    std::ifstream in(path, std::ios::binary);
    in.seekg(DataOffset(i));
    std::unique_ptr<char[]> piece(new char[kPackCopyPiece]);
    int64_t left = entries[i].size;
    while (left > 0) {
        const std::streamsize want = static_cast<std::streamsize>(std::min<int64_t>(left, kPackCopyPiece));
        in.read(piece.get(), want);
        if (in.gcount() != want) return false;
        if (!sink(piece.get(), static_cast<std::size_t>(want))) return false;
        left -= want;
    }
    return true;
}
