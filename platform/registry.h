// The registry of this platform: one plain text file per hive, keys as backslash paths compared without
// regard to case, string and 32-bit number values.
//
// Location: $SHEENOVA_ROOT/registry/ when SHEENOVA_ROOT is set, else $XDG_CONFIG_HOME/sheenova/registry/
// (~/.config when XDG_CONFIG_HOME is unset); the files are HKEY_LOCAL_MACHINE.hive and
// HKEY_CURRENT_USER.hive.
//
// File format (UTF-8 text, LF line ends):
//   # sheenova registry hive 1
//   [SOFTWARE\Vendor\Product]
//   "Name"="text value"
//   "Count"=dword:00000003
// One "[path]" line per key, in path order (every level of a path has its own line), followed by the
// key's values; an empty name ("") is the key's default value. Inside the brackets and the quotes the
// bytes '%', '"', control characters and DEL are written as %XX (two hex digits), so that any name or
// value fits on one line. Lines that do not parse are ignored when reading.
//
// Every change reads the hive, changes it and writes it whole to a temporary file beside it, flushed to
// disk and renamed over the hive, under an exclusive lock (flock on HIVE.lock), so a crash at any point
// leaves either the old or the new hive and two programs never lose each other's changes. A temporary
// file left behind by a crash is never read, and is removed by the next change. The write follows the
// rules of platform/file_replace.h: a read-only hive is never changed, a hive reached through a link is
// changed where it lies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryHive { LocalMachine, CurrentUser };

// The folder holding the hive files, and one hive's file.
std::string RegistryFolder();
std::string HivePath(RegistryHive hive);

// Values longer than this are refused by ReadString, as a caller's 256-byte buffer could not hold them.
constexpr std::size_t kRegistryMaxRead = 255;

// A handle to one key. Every call reads the hive afresh, so a handle sees changes made by others.
class RegistryKey {
  public:
    // Opens an existing key; false when it does not exist. An empty path is the hive's root.
    bool Open(RegistryHive hive, std::string_view path);
    // Opens the key, making it and every missing level first; false when the hive cannot be written.
    bool Create(RegistryHive hive, std::string_view path);
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    // A string value of at most kRegistryMaxRead bytes; false when missing, a number, or longer.
    bool ReadString(std::string_view name, std::string& value) const;
    // A number value; false when missing or a string.
    bool ReadNumber(std::string_view name, std::uint32_t& value) const;
    bool HasValue(std::string_view name) const;
    std::vector<std::string> ValueNames() const;
    std::vector<std::string> SubKeyNames() const;

    // Writes or replaces a value; false when the key no longer exists or the hive cannot be written.
    bool WriteString(std::string_view name, std::string_view value);
    bool WriteNumber(std::string_view name, std::uint32_t value);
    // False when the value is missing.
    bool DeleteValue(std::string_view name);
    // Deletes the key `subPath` below this one with its values. Refused (false) while that key has
    // sub-keys of its own, and when it does not exist.
    bool DeleteSubKey(std::string_view subPath);

  private:
    RegistryHive hive_ = RegistryHive::CurrentUser;
    std::string path_;
    bool open_ = false;
};

// True when the key exists.
bool RegistryKeyExists(RegistryHive hive, std::string_view path);
// Deletes a key with its values; refused (false) while it has sub-keys, for the root and when missing.
bool DeleteRegistryKey(RegistryHive hive, std::string_view path);

}  // namespace platform
