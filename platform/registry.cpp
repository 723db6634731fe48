/*
 * Keeps each registry hive as a text file, and every RegistryKey call works on a hive read afresh
 * from that file. Parse turns the text into a Hive, a map from case-folded path to Key, and
 * HiveText writes the map back out; Escaped and Unescaped keep each name and value on one line.
 * Reads call Load directly. Every change goes through Modify, which takes an exclusive flock on
 * the hive's lock file, loads the hive, runs the change and calls Save only when the change
 * reports one. The map is keyed by the folded path, while each Key keeps its first spelling for
 * output.
 */
#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/file_replace.h"
#include "platform/system_folders.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "# sheenova registry hive 1";

// Holds either a string in `text` or a number in `dword`, chosen by `number`; HiveText writes only
// the chosen one.
struct Value {
    std::string name;
    bool number = false;
    std::string text;
    std::uint32_t dword = 0;
};

struct Key {
    std::string path;  // as first written, levels joined by one backslash
    std::vector<Value> values;
};

// Keys by their folded path; the root ("") is never stored, it always exists.
using Hive = std::map<std::string, Key>;

// Only ASCII A to Z are lowered, so other bytes, such as those of UTF-8 text, must match exactly.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s) {
    std::string f(s);
    for (char& c : f)
        c = Fold(c);
    return f;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Levels joined by one backslash; empty levels (leading, trailing or doubled backslashes) dropped.
std::string Normalized(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    // The `<=` lets the last level, after the final backslash, be taken once `find` returns npos.
    // For example, "\Software\\Vendor\" splits into "", "Software", "", "Vendor" and "", and the
    // result is "Software\Vendor".
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

std::string JoinKey(std::string_view parent, std::string_view child) {
    std::string path(parent);
    // An empty parent, the root, gives `child` unchanged, so a joined path never starts with a
    // backslash.
    if (!path.empty() && !child.empty()) path += '\\';
    path.append(child);
    return path;
}

bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '"';
}

std::string Escaped(std::string_view s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Each such byte becomes '%' and two uppercase hex digits: '"' (0x22) is written "%22" and
        // '%' is written "%25". Escaping '%' itself keeps a literal percent from being decoded on
        // reading.
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' that is not followed by two hex digits is kept as it stands, so "100%" survives.
        // For example, "%0A" decodes to a line feed.
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// try_emplace leaves an existing key, its values and its first spelling untouched. For example,
// "A\B\C" makes "A", "A\B" and "A\B\C" and returns the last of them.
Key& AddKey(Hive& hive, const std::string& path) {
    // Every level of a path exists as a key of its own.
    std::size_t slash = path.find('\\');
    while (slash != std::string::npos) {
        const std::string level = path.substr(0, slash);
        hive.try_emplace(Folded(level), Key{level, {}});
        slash = path.find('\\', slash + 1);
    }
    return hive.try_emplace(Folded(path), Key{path, {}}).first->second;
}

// A quoted, escaped text at the start of `line`; the rest of the line after it is left in `line`.
bool TakeQuoted(std::string_view& line, std::string& text) {
    if (line.empty() || line.front() != '"') return false;
    // The first quote after the opening one closes the text; a quote inside the text can only
    // appear escaped as %22.
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return false;
    text = Unescaped(line.substr(1, close - 1));
    line.remove_prefix(close + 1);
    return true;
}

bool ParseValue(std::string_view line, Value& value) {
    // A value line is "name"= directly followed by the value, with no spaces allowed around '='.
    if (!TakeQuoted(line, value.name) || line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
    if (line.starts_with("dword:")) {
        line.remove_prefix(6);
        // Only 1 to 8 hex digits are accepted, so the value fits 32 bits; for example,
        // "dword:0000001A" gives 26.
        if (line.empty() || line.size() > 8) return false;
        std::uint32_t n = 0;
        for (char c : line) {
            if (HexDigit(c) < 0) return false;
            n = n * 16 + std::uint32_t(HexDigit(c));
        }
        value.number = true;
        value.dword = n;
        return true;
    }
    value.number = false;
    // A string value must end at its closing quote, and anything after that quote rejects the
    // line.
    return TakeQuoted(line, value.text) && line.empty();
}

// Bad lines are skipped instead of failing the parse: the header and other '#' lines, broken key
// lines, and value lines that are not under a valid key.
Hive Parse(const std::string& text) {
    Hive hive;
    Key* current = nullptr;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A key line that does not parse, or that names the root, clears `current`. The values
            // under it are then dropped rather than added to the previous key.
            current = nullptr;
            if (line.back() != ']') continue;
            // Unescaping comes before normalizing, so a %5C inside the brackets acts as a level
            // separator.
            const std::string path = Normalized(Unescaped(line.substr(1, line.size() - 2)));
            if (!path.empty()) current = &AddKey(hive, path);
            continue;
        }
        Value value;
        if (!current || !ParseValue(line, value)) continue;
        bool replaced = false;
        // A later line with the same name, in any case, overwrites the earlier value in its
        // position.
        for (Value& v : current->values) {
            if (SameName(v.name, value.name)) {
                v = value;  // a repeated name: the later line wins
                replaced = true;
            }
        }
        if (!replaced) current->values.push_back(value);
    }
    return hive;
}

std::string HiveText(const Hive& hive) {
    // Keys come out in the map order of their folded paths. A prefix sorts first, so a key's line
    // follows its parent's line.
    std::string text(kHeader);
    text += '\n';
    for (const auto& [folded, key] : hive) {
        text += '[' + Escaped(key.path) + "]\n";
        for (const Value& v : key.values) {
            text += '"' + Escaped(v.name) + "\"=";
            if (v.number) {
                char hex[16];
                // The %08X format pads to the eight digits ParseValue accepts; for example, 3 is
                // written as dword:00000003.
                std::snprintf(hex, sizeof hex, "dword:%08X", unsigned(v.dword));
                text += hex;
            } else {
                text += '"' + Escaped(v.text) + '"';
            }
            text += '\n';
        }
    }
    return text;
}

const char* HiveName(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The hive as stored; a missing file is an empty hive. False when the file exists but cannot be read,
// so that a change never replaces a hive it could not see.
bool Load(RegistryHive which, Hive& hive) {
    hive.clear();
    const std::string path = HivePath(which);
    struct stat info;
    // stat follows links, so a hive reached through a link is read where it lies. Only a missing
    // file (ENOENT) counts as an empty hive, and any other failure refuses.
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
    std::ifstream in(path, std::ios::binary);
    // A folder or other file that is not regular is refused, which stops Modify from writing over
    // it.
    if (!S_ISREG(info.st_mode) || !in) return false;
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    hive = Parse(text.str());
    return true;
}

Hive Load(RegistryHive which) {
    Hive hive;
    // The result is ignored because Load has already cleared `hive`, so an unreadable hive reads
    // as one with no keys.
    Load(which, hive);
    return hive;
}

// Removes temporary files that a crash left behind (only called under the hive's lock).
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        // unlinkat resolves the name inside the open folder, so no path needs to be joined to it.
        if (std::string_view(entry->d_name).starts_with(prefix)) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool Save(RegistryHive which, const Hive& hive) {
    const std::string prefix = std::string(HiveName(which)) + ".hive.tmp-";
    // Leftovers are removed before writing, while the caller holds the lock, so no other Modify
    // caller can be midway through a temporary file.
    RemoveLeftovers(RegistryFolder(), prefix);
    return ReplaceFileContents(HivePath(which), HiveText(hive), {prefix, 0600});
}

// Runs `change` on the current hive under the hive's lock and saves the hive when it reports a change.
// Returns the change's result (false also when the hive cannot be locked or written).
bool Modify(RegistryHive which, const std::function<bool(Hive&, bool& changed)>& change) {
    const std::string folder = RegistryFolder();
    // The folder is made (mode 0700) before the lock file is opened in it. An empty folder means
    // no location was found, and the change fails.
    if (folder.empty() || !MakeFolders(folder, 0700)) return false;
    const std::string lockPath = folder + "/" + HiveName(which) + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return false;
    bool result = false;
    // flock waits until other holders release the lock, so load, change and save act as one step
    // between callers that all go through Modify.
    if (flock(lock, LOCK_EX) == 0) {
        Hive hive;
        bool changed = false;
        // A failed Load skips `change` entirely, so a hive that could not be read is never
        // replaced.
        result = Load(which, hive) && change(hive, changed);
        if (result && changed) result = Save(which, hive);
    }
    close(lock);  // releases the lock
    return result;
}

Key* FindKey(Hive& hive, const std::string& path) {
    auto it = hive.find(Folded(path));
    return it == hive.end() ? nullptr : &it->second;
}

bool Exists(const Hive& hive, const std::string& path) {
    // The empty path is the root, which is never stored but always exists.
    return path.empty() || hive.count(Folded(path)) > 0;
}

const Value* FindValue(const Hive& hive, const std::string& path, std::string_view name) {
    auto it = hive.find(Folded(path));
    if (it == hive.end()) return nullptr;
    for (const Value& v : it->second.values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

bool HasSubKeys(const Hive& hive, const std::string& path) {
    if (path.empty()) return !hive.empty();
    const std::string prefix = Folded(path) + '\\';
    // Keys below `path` begin with "path\", and in the sorted map they start at the first entry
    // that is not less than it, so checking that one entry is enough. The trailing backslash keeps
    // "AB" from counting as a sub-key of "A".
    auto it = hive.lower_bound(prefix);
    return it != hive.end() && it->first.starts_with(prefix);
}

bool WriteValue(RegistryHive which, const std::string& path, const Value& value) {
    return Modify(which, [&](Hive& hive, bool& changed) {
        if (path.empty()) return false;  // the root holds no values
        Key* key = FindKey(hive, path);
        if (!key) return false;
        // This is set before the search, so writing to an existing key always saves the hive, even
        // when the new value equals the stored one.
        changed = true;
        for (Value& v : key->values) {
            if (SameName(v.name, value.name)) {
                v = value;
                return true;
            }
        }
        key->values.push_back(value);
        return true;
    });
}

}  // namespace

std::string RegistryFolder() {
    const std::string root = SheenovaRoot();
    if (!root.empty()) return root + "/registry";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when it is an absolute path; otherwise the home folder is
    // tried, and an empty result leaves no folder.
    if (config && config[0] == '/') return std::string(config) + "/sheenova/registry";
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.config/sheenova/registry";
}

std::string HivePath(RegistryHive hive) {
    const std::string folder = RegistryFolder();
    return folder.empty() ? "" : folder + "/" + HiveName(hive) + ".hive";
}

bool RegistryKey::Open(RegistryHive hive, std::string_view path) {
    hive_ = hive;
    path_ = Normalized(path);
    // Exists runs on a fresh Load, so when the hive cannot be read, only the root opens.
    open_ = Exists(Load(hive), path_);
    return open_;
}

bool RegistryKey::Create(RegistryHive hive, std::string_view path) {
    hive_ = hive;
    path_ = Normalized(path);
    // Modify saves only when some level was missing. Opening an existing key through Create leaves
    // the file untouched, but it still needs the folder and the lock.
    open_ = Modify(hive, [&](Hive& h, bool& changed) {
        if (Exists(h, path_)) return true;
        AddKey(h, path_);
        changed = true;
        return true;
    });
    return open_;
}

bool RegistryKey::ReadString(std::string_view name, std::string& value) const {
    if (!open_) return false;
    const Hive hive = Load(hive_);
    const Value* v = FindValue(hive, path_, name);
    // A string longer than kRegistryMaxRead is refused whole rather than cut short.
    if (!v || v->number || v->text.size() > kRegistryMaxRead) return false;
    value = v->text;
    return true;
}

bool RegistryKey::ReadNumber(std::string_view name, std::uint32_t& value) const {
    if (!open_) return false;
    const Hive hive = Load(hive_);
    const Value* v = FindValue(hive, path_, name);
    if (!v || !v->number) return false;
    value = v->dword;
    return true;
}

bool RegistryKey::HasValue(std::string_view name) const {
    return open_ && FindValue(Load(hive_), path_, name) != nullptr;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    Hive hive = Load(hive_);
    if (const Key* key = FindKey(hive, path_))
        for (const Value& v : key->values)
            names.push_back(v.name);
    return names;
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    // Folding keeps the byte length, so `prefix.size()` also cuts the original-case `key.path`.
    // For example, with path "Software", the key "SOFTWARE\Vendor" gives "Vendor", while the rest
    // of "SOFTWARE\Vendor\Product" holds a backslash and is skipped.
    const std::string prefix = path_.empty() ? "" : Folded(path_) + '\\';
    for (const auto& [folded, key] : Load(hive_)) {
        if (!folded.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(key.path).substr(prefix.size());
        if (!rest.empty() && rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
    }
    return names;
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value) {
    return open_ && WriteValue(hive_, path_, Value{std::string(name), false, std::string(value), 0});
}

bool RegistryKey::WriteNumber(std::string_view name, std::uint32_t value) {
    return open_ && WriteValue(hive_, path_, Value{std::string(name), true, "", value});
}

bool RegistryKey::DeleteValue(std::string_view name) {
    if (!open_) return false;
    return Modify(hive_, [&](Hive& hive, bool& changed) {
        // Another program may have deleted the key since Open; then the call fails and nothing is
        // saved.
        Key* key = FindKey(hive, path_);
        if (!key) return false;
        for (auto it = key->values.begin(); it != key->values.end(); ++it) {
            if (SameName(it->name, name)) {
                key->values.erase(it);
                changed = true;
                return true;
            }
        }
        return false;
    });
}

bool RegistryKey::DeleteSubKey(std::string_view subPath) {
    const std::string sub = Normalized(subPath);
    // An empty sub-path would name this key itself, so it is refused. At the root, JoinKey returns
    // `sub` unchanged.
    return open_ && !sub.empty() && DeleteRegistryKey(hive_, JoinKey(path_, sub));
}

bool RegistryKeyExists(RegistryHive hive, std::string_view path) {
    return Exists(Load(hive), Normalized(path));
}

bool DeleteRegistryKey(RegistryHive hive, std::string_view path) {
    const std::string normalized = Normalized(path);
    if (normalized.empty()) return false;
    return Modify(hive, [&](Hive& h, bool& changed) {
        auto it = h.find(Folded(normalized));
        // A key with sub-keys is kept, so deleting never leaves keys whose parent level has gone.
        if (it == h.end() || HasSubKeys(h, normalized)) return false;
        h.erase(it);
        changed = true;
        return true;
    });
}

}  // namespace platform
