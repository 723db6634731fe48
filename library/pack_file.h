// Backup packs (".asz"): styles, the pictures they use and a theme in one binary file. A 133144-byte
// little-endian header (magic, counts, total size, 256 source paths, 256 stored names, 256 sizes) is
// followed by the files' bytes in entry order; the last entry is always the pack's theme file.
// A pack is a file strangers send each other: reading one checks every count, size and name before
// anything is written, and never writes outside the folder it restores into.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int64_t kPackHeaderSize = 133144;
constexpr int kPackMaxFiles = 256;
constexpr int kPackMaxStyles = 51;
constexpr int kPackTextField = 256;
constexpr int kPackCopyPiece = 65536;

// Message ids of the pack's failures.
constexpr int kStringPackFileNotFound = 911;
constexpr int kStringPackCannotOpen = 912;
constexpr int kStringPackCannotMake = 913;
constexpr int kStringPackCannotWrite = 914;
constexpr int kStringPackCannotLoad = 915;
constexpr int kStringPackWrongFormat = 916;
constexpr int kStringPackBroken = 917;

struct PackEntry {
    std::string sourcePath;  // where the file was when it was packed (or is, while building)
    std::string storedName;  // the file name it is restored under
    int64_t size = 0;
};

// The size of a pack for its summary: decimal units T, G, M, K with one truncated decimal when it is
// not 0 ("1.2M", "2M"), the number and a space below 1000 bytes ("999 ").
std::string FormatPackSize(int64_t bytes);

// Whether a stored name may be restored: not empty, not "." or "..", no path separator.
bool SafeStoredName(const std::string& name);

// A pack being built: entries are added in order and written on Write.
class PackBuilder {
  public:
    // Adds the file at `path`. A path that names no file is looked for by its file name in the work
    // folder, then in `defaultFolder`. With `asTheme` the stored name is `packPath`'s file name with the
    // theme file's extension. A file already in the pack is skipped without a word. A stored name that
    // an earlier entry has (letters compared without regard to case) gets "-2", "-3", ... before its
    // extension, so that every entry restores to a file of its own. Failures become lines of `errors`
    // (the message and the path); false then.
    bool AddPackEntry(const std::string& path, const std::string& defaultFolder, bool asTheme = false);
    // Adds the pack's theme from memory: `text` is packed under the theme's stored name (as AddPackEntry
    // with `asTheme` names it) with `sourcePath` recorded as its source. False when the pack is full or
    // has no name to take the theme's from.
    bool AddThemeText(const std::string& sourcePath, const std::string& text);
    // Where a path of a style or list resolves to (the rules of AddPackEntry); empty when nowhere.
    std::string Resolve(const std::string& path, const std::string& defaultFolder) const;
    // Writes header and data; false with a line in `errors` when the pack could not be made.
    bool Write(const std::string& packPath);
    // True when `path` is the source of an entry (letters compared without regard to case).
    bool Holds(const std::string& path) const;
    // The entry whose source is `path`, or null.
    const PackEntry* Find(const std::string& path) const;
    // Packs `text` in place of the file of entry `i` (a style pointed at the stored names of its
    // pictures).
    void Replace(std::size_t i, const std::string& text);

    std::string workFolder;  // the work folder, searched before the default folder
    std::string packPath;    // the pack the theme entry is named after
    std::vector<PackEntry> entries;
    int styles = 0;
    int64_t total = 0;
    std::vector<std::string> errors;

  private:
    void Fail(int stringId, const std::string& path);
    // The theme's stored name: the pack's file name with the theme file's extension; empty when either
    // has none.
    std::string ThemeName(const std::string& themeFile) const;

    std::map<std::size_t, std::string> replaced_;  // entry index, the bytes packed for it
};

// A pack opened for restoring: the header read and checked.
class PackReader {
  public:
    // False with the message id in `error` (912, 915, 916 or 917) when the pack is refused.
    bool Open(const std::string& path);
    // Streams the data of entry i (in order, once) to `sink` in pieces; false on a short read.
    bool ReadEntry(std::size_t i, const std::function<bool(const char*, std::size_t)>& sink);

    std::string path;
    int styles = 0;
    int64_t total = 0;
    std::vector<PackEntry> entries;
    int error = 0;

  private:
    int64_t DataOffset(std::size_t i) const;
};

// Copies `size` bytes from the current offset of `in` to `out` in pieces of 65536 (in the kernel where the
// file systems allow it); returns the bytes copied.
int64_t CopyPieces(int in, int out, int64_t size);

// Writes the header of a pack: magic "Shader1", counts, total, the three tables.
std::string PackHeaderBytes(int styles, const std::vector<PackEntry>& entries, int64_t total);
