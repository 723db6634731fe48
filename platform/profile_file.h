// Profile ("INI") files: sections in square brackets, key=value lines. Reading and writing follow the
// rules that files and scripts written on Windows depend on:
// - names are compared without regard to case; white space around names and values is ignored, blanks
//   just inside a section's brackets included; one pair of matching quotes around a value is dropped;
// - the first of duplicate keys and of duplicate sections is used;
// - a line whose first non-blank character is ";" is a comment: never a key, never listed;
// - a line starting with "[" opens a section even without its "]";
// - LF, CR LF and a lone CR each end a line; a UTF-8 byte-order mark at the start is skipped (and kept);
// - a line without "=" is a key without a value (read as the default) and is not listed among the keys.
// Writes change only the lines concerned: a value is stored as given (leading blanks included), a new
// key goes after its section's last key line (before the comments and blank lines that end it), a new
// section at the end of the file. Every line is written with CR LF and the file replaced atomically. A
// document indexes its sections and keys once when it is read, so that reading many keys costs one
// pass over the text.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// One profile file held in memory as its lines.
class ProfileDocument {
  public:
    // Reads `path`; a missing or unreadable file gives an empty document (false).
    bool Load(const std::string& path);
    // Reads `path` before it is changed: true when it was read or does not exist yet, false when it
    // exists but cannot be read (it must then not be replaced).
    bool LoadForUpdate(const std::string& path);
    void SetText(const std::string& text);

    // The value of `key`, quotes removed, or `fallback` (its trailing blanks removed) when the key is
    // missing or has no "=".
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
    // Decimal with an optional sign, read up to the first other character; `fallback` when the value
    // is missing or empty.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const std::string& section) const;

    // Replaces the key's line in place, or adds it after its section's last key line, or appends the
    // section at the end of the file. Returns true when the text changed. A section, key or value that
    // would not stay on one line (CR or LF in it) is refused and nothing changes.
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // The text as it is written: every line ends with CR LF.
    std::string Text() const;
    // Replaces the file with the text by the rules of ReplaceFileContents (platform/file_replace.h):
    // atomically, never over a read-only file, through a symbolic link to its target.
    bool Save(const std::string& path) const;

  private:
    // One section: its header line and the lines up to the next header. The lines before the first
    // header form a section without a header, which no name finds.
    struct Section {
        bool hasHeader = false;
        std::string header;              // the header line as read or written
        std::vector<std::string> lines;  // the lines after the header
        // Each key name (letters folded) and the line of its first occurrence.
        std::unordered_map<std::string, std::size_t> keys;
    };
    // The first section of that name, or nullptr.
    const Section* FindSection(const std::string& section) const;
    Section* FindSection(const std::string& section);
    // The line of the key in `s`, or -1.
    long FindKey(const Section& s, const std::string& key) const;
    void IndexKeys(Section& s);
    void IndexSections();

    std::vector<Section> sections_;  // the first one is the part before any header
    // Each section name (letters folded) and the index of its first section.
    std::unordered_map<std::string, std::size_t> names_;
    bool byteOrderMark_ = false;  // a UTF-8 mark started the file; it is written back
};

// A string value as profile files store it: in double quotes (read back without them).
std::string Quoted(const std::string& text);

// A text that stays on one line of a profile file.
bool OnOneLine(const std::string& text);

// The profile functions on a file path. Reads share one cached copy of the file, refreshed when the
// file changes on disk, so that reading many keys costs one read of the file.

// Copies the value (or `fallback`) into `buffer` of `size` bytes, cut to size - 1 bytes and zero-
// terminated; returns the number of bytes copied without the terminator.
std::size_t ReadProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                              std::size_t size, const std::string& path);
std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                              const std::string& path);
int ReadProfileInt(const std::string& section, const std::string& key, int fallback, const std::string& path);
// Writes a value; a null `value` deletes the key, a null `key` deletes the whole section. A missing
// file is created. Returns false when the file cannot be written.
bool WriteProfileString(const char* section, const char* key, const char* value, const std::string& path);
// A copy of the cached file for many reads (the cache the functions above use); a copy, so that a later
// change of the file never alters it under the reader.
ProfileDocument CachedProfile(const std::string& path);

}  // namespace platform
