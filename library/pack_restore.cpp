#include "library/pack_restore.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace {

constexpr std::size_t kMaxRenames = 256;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool Exists(const std::string& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

// The mode of a new file: what the process's umask lets through of 0666. The kernel tells the umask
// without changing it; setting and putting it back is the fallback.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the entry's bytes to a temporary file beside `target` and renames it into place, so that a
// failed restore never leaves half a file where a good one stood.
bool WriteEntry(PackReader& pack, std::size_t i, const std::string& target, RestoreResult& result) {
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        result.errors.push_back(std::string(FilterString(kStringPackCannotMake)) + " " + target);
        return false;
    }
    bool shortWrite = false;
    const bool read = pack.ReadEntry(i, [&](const char* data, std::size_t size) {
        if (::write(fd, data, size) != static_cast<ssize_t>(size)) shortWrite = true;
        return !shortWrite;
    });
    ::fchmod(fd, NewFileMode());
    const bool closed = ::close(fd) == 0;
    if (!read || shortWrite || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        const int id = !read && !shortWrite ? kStringPackCannotLoad : kStringPackCannotWrite;
        result.errors.push_back(std::string(FilterString(id)) + " " + target);
        return false;
    }
    ++result.written;
    return true;
}

// Replaces the text of a restored file through a temporary file beside it.
bool ReplaceText(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fchmod(fd, NewFileMode());
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Whether the file at `path` holds the entry's data (styles and themes compared as text).
bool SameAsEntry(PackReader& pack, std::size_t i, const std::string& path, bool& readable) {
    std::string existing;
    readable = ReadAll(path, existing);
    if (!readable) return false;
    std::string data;
    if (!pack.ReadEntry(i, [&](const char* d, std::size_t n) {
            data.append(d, n);
            return true;
        }))
        return false;
    const std::string ext = Lower(ExtensionOf(pack.entries[i].storedName));
    if (ext == "as" || ext == "ass") return SameIgnoringQuoted(existing, data);
    return existing == data;
}

std::string Repointed(const std::string& folder, const std::string& oldPath, const RestoreResult& result) {
    std::string name(platform::FileNamePart(oldPath));
    for (const auto& [stored, renamed] : result.renames)
        if (platform::SamePathIgnoringCase(stored, name)) name = renamed;
    return platform::JoinPath(folder, name);
}

}  // namespace

std::string PackEntryKind(const std::string& storedName) {
    const std::string ext = Lower(ExtensionOf(storedName));
    if (ext == "as") return FilterString(564);
    if (ext == "ass") return FilterString(565);
    if (ext == "jpg" || ext == "png" || ext == "tif") return FilterString(566);
    return FilterString(567);
}

bool SameIgnoringQuoted(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    auto skipQuoted = [](const std::string& s, std::size_t& k) {
        while (k < s.size() && s[k] == '"') {
            const std::size_t close = s.find('"', k + 1);
            k = close == std::string::npos ? s.size() : close + 1;
        }
    };
    while (true) {
        skipQuoted(a, i);
        skipQuoted(b, j);
        if (i >= a.size() || j >= b.size()) return i >= a.size() && j >= b.size();
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
}

std::string RenamedFile(const std::string& typed, const std::string& storedName) {
    std::string name(platform::FileNamePart(typed));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.empty()) return {};
    const std::string ext = ExtensionOf(storedName);
    return ext.empty() ? name : name + "." + ext;
}

RestoreResult RestorePack(PackReader& pack, const std::string& into, const AskClash& ask) {
    RestoreResult result;
    // An empty folder would be the program's current folder, wherever that is.
    if (into.empty()) {
        result.ok = false;
        result.errors.push_back(std::string(FilterString(kStringPackCannotMake)) + " (no folder)");
        return result;
    }
    // Styles and themes are pointed at the restored files by full paths.
    std::error_code ignored;
    const std::string folder = std::filesystem::absolute(into, ignored).lexically_normal().string();
    enum class Sticky { None, Abort, OverwriteAll } sticky = Sticky::None;
    std::vector<std::string> restored(pack.entries.size());  // where each entry now lies, empty if not ours
    for (std::size_t i = 0; i < pack.entries.size(); ++i) {
        const std::string& stored = pack.entries[i].storedName;
        std::string target = platform::JoinPath(folder, stored);
        if (!Exists(target)) {
            if (WriteEntry(pack, i, target, result)) restored[i] = target;
            continue;
        }
        bool readable = false;
        if (SameAsEntry(pack, i, target, readable)) {
            // The file there is the user's own: it is left as it is. A theme found so is still the
            // one the palettes load.
            if (Lower(ExtensionOf(stored)) == "ass") result.themePath = target;
            continue;
        }
        if (!readable || sticky == Sticky::Abort) continue;
        if (sticky != Sticky::OverwriteAll) {
            // Asked until the answer can be carried out: a new name must be given and free.
            Clash decision = Clash::Skip;
            std::string name;
            for (;;) {
                const ClashAnswer answer = ask(stored, PackEntryKind(stored));
                decision = answer.decision;
                if (decision != Clash::Rename) break;
                name = RenamedFile(answer.newName, stored);
                if (!name.empty() && !Exists(platform::JoinPath(folder, name))) break;
            }
            if (decision == Clash::Skip) continue;
            if (decision == Clash::Abort) {
                sticky = Sticky::Abort;
                continue;
            }
            if (decision == Clash::OverwriteAll) sticky = Sticky::OverwriteAll;
            if (decision == Clash::Rename) {
                if (result.renames.size() >= kMaxRenames) continue;
                result.renames.emplace_back(stored, name);
                target = platform::JoinPath(folder, name);
            }
        }
        if (WriteEntry(pack, i, target, result)) restored[i] = target;
    }

    // Styles and the theme point at the restored pictures and styles.
    for (std::size_t i = 0; i < pack.entries.size(); ++i) {
        if (restored[i].empty()) continue;
        const std::string ext = Lower(ExtensionOf(pack.entries[i].storedName));
        platform::ProfileDocument doc;
        if ((ext != "as" && ext != "ass") || !doc.Load(restored[i])) continue;
        bool changed = false;
        auto repoint = [&](const char* section, const std::string& key) {
            const std::string value = doc.GetString(section, key, "");
            if (!value.empty())
                changed |= doc.SetString(section, key, platform::Quoted(Repointed(folder, value, result)));
        };
        if (ext == "as") {
            repoint("TEXTURE", "Filename");
            repoint("FOREGROUND", "Filename");
        } else {
            const struct {
                const char* section;
                const char* count;
            } lists[] = {{"STYLE", "NumItem"}, {"TEXTURE", "NumImage"}, {"FOREGROUND", "NumImage"}};
            for (const auto& list : lists)
                for (int k = 1; k <= doc.GetInt(list.section, list.count, 0) && k <= kPaletteCapacity; ++k)
                    repoint(list.section, palette::PathKey(k));
            result.themePath = restored[i];
        }
        if (changed && !ReplaceText(restored[i], doc.Text()))
            result.errors.push_back(std::string(FilterString(kStringPackCannotWrite)) + " " + restored[i]);
    }
    // One flush of the folder's file system for every file written, rather than one per file.
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    result.ok = result.errors.empty();
    return result;
}

void ReloadPalettesFromTheme(const std::string& theme, PaletteList& textures, PaletteList& environments,
                             PaletteList& styles) {
    for (PaletteList* p : {&textures, &environments, &styles}) {
        p->Load(theme, true);
        p->RemoveMissing();
        p->Save(theme);
    }
}
