#include "profile_file.h"

#include "platform/file_replace.h"
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace platform {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// A section header's name, when the trimmed line is one: "[" up to the last "]", or to the end of the
// line when the "]" is missing; blanks just inside the brackets are not part of the name.
bool SectionOf(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.rfind(']');
    name = Trim(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
    return true;
}

// A line that holds a key (with or without "="): neither blank nor a comment (first non-blank ";").
bool IsKeyLine(const std::string& line) {
    for (char c : line)
        if (!IsSpace(c)) return c != ';';
    return false;
}

// The key name of a line (text before "=", or the whole line without one), and its value if any.
std::string KeyOf(const std::string& line, std::string* value, bool* hasValue) {
    std::string t = Trim(line);
    std::size_t eq = t.find('=');
    if (hasValue) *hasValue = eq != std::string::npos;
    if (eq == std::string::npos) return t;
    if (value) *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

// One pair of matching quotes around a value is dropped.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

std::string TrimEnd(const std::string& s) {
    std::size_t b = s.size();
    while (b > 0 && IsSpace(s[b - 1]))
        --b;
    return s.substr(0, b);
}

}  // namespace

bool ProfileDocument::Load(const std::string& path) {
    SetText(std::string());
    // Only a regular file: a pipe would wait for a writer, a device might never end. A read error
    // leaves only part of the file: nothing of it is taken.
    std::string text;
    if (!ReadRegularFile(path, text)) return false;
    SetText(text);
    return true;
}

bool ProfileDocument::LoadForUpdate(const std::string& path) {
    if (Load(path)) return true;
    struct stat st;
    return stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool OnOneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

namespace {

std::string Folded(const std::string& name) {
    std::string f = name;
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return f;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void ProfileDocument::SetText(const std::string& text) {
    sections_.assign(1, Section{});
    std::string_view rest = text;
    byteOrderMark_ = rest.starts_with(kByteOrderMark);
    if (byteOrderMark_) rest.remove_prefix(kByteOrderMark.size());
    std::string name;
    while (!rest.empty()) {
        // A line ends at LF, CR LF or a lone CR.
        const std::size_t end = rest.find_first_of("\r\n");
        std::string line(rest.substr(0, end));
        if (SectionOf(line, name)) {
            Section section;
            section.hasHeader = true;
            section.header = std::move(line);
            sections_.push_back(std::move(section));
        } else {
            sections_.back().lines.push_back(std::move(line));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + (rest.substr(end).starts_with("\r\n") ? 2 : 1));
    }
    for (Section& section : sections_)
        IndexKeys(section);
    IndexSections();
}

void ProfileDocument::IndexKeys(Section& s) {
    s.keys.clear();
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        if (!IsKeyLine(s.lines[i])) continue;
        s.keys.emplace(Folded(KeyOf(s.lines[i], nullptr, nullptr)), i);  // the first occurrence stays
    }
}

void ProfileDocument::IndexSections() {
    names_.clear();
    std::string name;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader && SectionOf(sections_[i].header, name)) names_.emplace(Folded(name), i);
}

const ProfileDocument::Section* ProfileDocument::FindSection(const std::string& section) const {
    const auto it = names_.find(Folded(Trim(section)));
    return it == names_.end() ? nullptr : &sections_[it->second];
}

ProfileDocument::Section* ProfileDocument::FindSection(const std::string& section) {
    return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

long ProfileDocument::FindKey(const Section& s, const std::string& key) const {
    const std::string wanted = Trim(key);
    if (wanted.empty()) return -1;
    const auto it = s.keys.find(Folded(wanted));
    return it == s.keys.end() ? -1 : long(it->second);
}

std::string ProfileDocument::GetString(const std::string& section, const std::string& key,
                                       const std::string& fallback) const {
    if (const Section* s = FindSection(section)) {
        if (const long line = FindKey(*s, key); line >= 0) {
            std::string value;
            bool hasValue = false;
            KeyOf(s->lines[std::size_t(line)], &value, &hasValue);
            if (hasValue) return Unquote(value);
        }
    }
    return Unquote(TrimEnd(fallback));
}

int ProfileDocument::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::string v = GetString(section, key, "");
    if (v.empty()) return fallback;
    std::size_t i = 0;
    while (i < v.size() && IsSpace(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    uint32_t result = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        result = result * 10u + uint32_t(v[i] - '0');
    if (negative) result = 0u - result;
    return static_cast<int>(result);
}

bool ProfileDocument::HasKey(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    return s && FindKey(*s, key) >= 0;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    std::string name;
    for (const Section& s : sections_)
        if (s.hasHeader && SectionOf(s.header, name)) names.push_back(name);
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    const Section* s = FindSection(section);
    if (!s) return names;
    for (const std::string& line : s->lines) {
        bool hasValue = false;
        // Comments, lines without "=" and lines without a name before it are not listed (no name
        // finds the last).
        if (!IsKeyLine(line)) continue;
        std::string name = KeyOf(line, nullptr, &hasValue);
        if (hasValue && !name.empty()) names.push_back(std::move(name));
    }
    return names;
}

bool ProfileDocument::SetString(const std::string& section, const std::string& key,
                                const std::string& value) {
    if (!OnOneLine(section) || !OnOneLine(key) || !OnOneLine(value)) return false;
    // The value is stored as given, leading blanks included (reading drops them again).
    const std::string& written = value;
    Section* s = FindSection(section);
    if (s) {
        if (const long at = FindKey(*s, key); at >= 0) {
            std::string& line = s->lines[std::size_t(at)];
            std::string old;
            bool hasValue = false;
            const std::string name = KeyOf(line, &old, &hasValue);
            if (hasValue && old == written) return false;
            line = name + "=" + written;
            return true;
        }
    }
    const std::string line = Trim(key) + "=" + written;
    if (s) {
        // After the section's last key line: blank lines and comments that end the section (often the
        // next section's heading) stay where they are. Every key line lies before that place, so the
        // key index only gains the new line.
        std::size_t insert = s->lines.size();
        while (insert > 0 && !IsKeyLine(s->lines[insert - 1]))
            --insert;
        s->lines.insert(s->lines.begin() + long(insert), line);
        s->keys.emplace(Folded(Trim(key)), insert);
        return true;
    }
    Section added;
    added.hasHeader = true;
    added.header = "[" + Trim(section) + "]";
    added.lines.push_back(line);
    IndexKeys(added);
    sections_.push_back(std::move(added));
    IndexSections();
    return true;
}

bool ProfileDocument::DeleteKey(const std::string& section, const std::string& key) {
    Section* s = FindSection(section);
    const long at = s ? FindKey(*s, key) : -1;
    if (at < 0) return false;
    s->lines.erase(s->lines.begin() + at);
    IndexKeys(*s);
    return true;
}

bool ProfileDocument::DeleteSection(const std::string& section) {
    const auto it = names_.find(Folded(Trim(section)));
    if (it == names_.end()) return false;
    sections_.erase(sections_.begin() + long(it->second));
    IndexSections();
    return true;
}

std::string ProfileDocument::Text() const {
    std::string text;
    if (byteOrderMark_) text = kByteOrderMark;
    for (const Section& s : sections_) {
        if (s.hasHeader) text.append(s.header).append("\r\n");
        for (const std::string& line : s.lines)
            text.append(line).append("\r\n");
    }
    return text;
}

bool ProfileDocument::Save(const std::string& path) const {
    return ReplaceFileContents(path, Text());
}

namespace {

// The cached copies of recently read files, keyed by path and checked against the file's identity.
struct CacheEntry {
    ProfileDocument document;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec mtime{};
    timespec loaded{};
};

// File times have a coarse tick: a file changed within a tick of being read may change again
// without its time moving, so such a copy is never trusted.
bool SettledBefore(const timespec& mtime, const timespec& loaded) {
    const int64_t m = int64_t(mtime.tv_sec) * 1000000000 + mtime.tv_nsec;
    const int64_t l = int64_t(loaded.tv_sec) * 1000000000 + loaded.tv_nsec;
    return m + 50000000 < l;
}
std::mutex g_cacheLock;
std::map<std::string, CacheEntry> g_cache;

CacheEntry& Cached(const std::string& path) {
    CacheEntry& e = g_cache[path];
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        e = CacheEntry{};
        return e;
    }
    if (e.size == st.st_size && e.inode == st.st_ino && e.device == st.st_dev &&
        e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec &&
        SettledBefore(e.mtime, e.loaded))
        return e;
    clock_gettime(CLOCK_REALTIME, &e.loaded);
    e.document.Load(path);
    e.device = st.st_dev;
    e.inode = st.st_ino;
    e.size = st.st_size;
    e.mtime = st.st_mtim;
    return e;
}

}  // namespace

ProfileDocument CachedProfile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    return Cached(path).document;
}

std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                              const std::string& path) {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    return Cached(path).document.GetString(section, key, fallback);
}

std::size_t ReadProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                              std::size_t size, const std::string& path) {
    if (!buffer || size == 0) return 0;
    const std::string value =
        ReadProfileString(section ? section : "", key ? key : "", fallback ? fallback : "", path);
    const std::size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

int ReadProfileInt(const std::string& section, const std::string& key, int fallback,
                   const std::string& path) {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    return Cached(path).document.GetInt(section, key, fallback);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const std::string& path) {
    if (!section || !OnOneLine(section) || (key && !OnOneLine(key)) || (value && !OnOneLine(value)))
        return false;
    std::lock_guard<std::mutex> lock(g_cacheLock);
    // An existing file that cannot be read must not be replaced by this one key.
    ProfileDocument document;
    if (!document.LoadForUpdate(path)) return false;
    bool changed;
    if (!key)
        changed = document.DeleteSection(section);
    else if (!value)
        changed = document.DeleteKey(section, key);
    else
        changed = document.SetString(section, key, value);
    if (!changed) return true;
    if (!document.Save(path)) return false;
    g_cache.erase(path);
    return true;
}

}  // namespace platform
