/*
 * Finds style files by name in two folders and describes them for listings. StylesIn collects one
 * folder's ".as" files sorted by name, ignoring case. ListStyles puts the user's folder before the
 * shipped one, and that order is what lets a user's style win over a shipped style of the same
 * name in FindStyle. StylesListing marks the shipped style in such a pair. FindStyle first tries
 * the value as a path, with and without ".as", then as a bare name among the listed styles, and it
 * collects every place it tried for its error message.
 */
#include "host/style_library.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/style_keys.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a folder whose name
    // ends in ".as" does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

bool EndsWithStyleExtension(const std::string& name) {
    // The name must be longer than the extension, so a file named just ".as" is not a style.
    return name.size() > 3 && platform::SamePathIgnoringCase(name.substr(name.size() - 3), ".as");
}

std::string WithoutExtension(const std::string& name) {
    return EndsWithStyleExtension(name) ? name.substr(0, name.size() - 3) : name;
}

// The style files of one folder, by name.
std::vector<StyleEntry> StylesIn(const std::string& folder, bool shipped) {
    std::vector<StyleEntry> styles;
    if (folder.empty()) return styles;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return styles;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Names starting with a dot are skipped, which also drops "." and "..".
        if (name.empty() || name[0] == '.' || !EndsWithStyleExtension(name)) continue;
        const std::string path = platform::JoinPath(folder, name);
        if (IsFile(path)) styles.push_back({WithoutExtension(name), path, shipped});
    }
    closedir(dir);
    std::sort(styles.begin(), styles.end(),
              [](const StyleEntry& a, const StyleEntry& b) { return LessIgnoringCase(a.name, b.name); });
    return styles;
}

}  // namespace

std::string ShippedStyleFolder(const std::string& moduleFolder) {
    // An empty module folder means the current folder.
    return platform::JoinPath(moduleFolder.empty() ? "." : moduleFolder, "Style");
}

std::string UserStyleFolder() {
    const std::string data = platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData, false);
    // Without a LocalAppData folder the result is empty, which callers take to mean there is no
    // user folder.
    return data.empty() ? "" : platform::JoinPath(platform::JoinPath(data, "sheenova"), "Style");
}

std::string StyleDescription(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    // Blank lines may come first; the first other line is the description when it is a comment.
    while (std::getline(file, line)) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        if (line[start] != ';') return "";
        const std::size_t text = line.find_first_not_of(" \t", start + 1);
        const std::size_t end = line.find_last_not_of(" \t\r");
        // Example: "; Soft gold\r" gives "Soft gold". For ";  \r" the first non-blank after ';' is
        // the '\r', which lies past `end`, so the result is empty.
        return text == std::string::npos || text > end ? "" : line.substr(text, end - text + 1);
    }
    return "";
}

std::vector<StyleEntry> ListStyles(const std::string& moduleFolder) {
    std::vector<StyleEntry> styles = StylesIn(UserStyleFolder(), false);
    for (StyleEntry& entry : StylesIn(ShippedStyleFolder(moduleFolder), true))
        styles.push_back(std::move(entry));
    return styles;
}

bool FindStyle(const std::string& value, const std::string& moduleFolder, std::string& path,
               std::string& error) {
    std::vector<std::string> looked;
    for (const std::string& candidate : {value, value + ".as"}) {
        // A value already ending in ".as" is tried only as given, never as "x.as.as".
        if (EndsWithStyleExtension(value) && candidate != value) continue;
        if (IsFile(candidate)) {
            path = candidate;
            return true;
        }
        // A name without a folder is shown as found from the current folder.
        looked.push_back(candidate.find('/') == std::string::npos ? "./" + candidate : candidate);
    }
    // Only a bare name is searched for in the style folders; an empty value or one containing a
    // folder gets the short error below.
    if (value.find('/') == std::string::npos && !value.empty()) {
        const std::string wanted = WithoutExtension(value);
        // The first match in ListStyles order wins, so the user's style is taken before a shipped
        // one of the same name.
        const std::vector<StyleEntry> styles = ListStyles(moduleFolder);
        for (const StyleEntry& entry : styles)
            if (platform::SamePathIgnoringCase(entry.name, wanted)) {
                path = entry.path;
                return true;
            }
        // An empty user folder is left out of the places reported.
        for (const std::string& folder : {UserStyleFolder(), ShippedStyleFolder(moduleFolder)})
            if (!folder.empty()) looked.push_back(platform::JoinPath(folder, wanted + ".as"));
        std::vector<std::string> names;
        for (const StyleEntry& entry : styles)
            names.push_back(entry.name);
        const std::string hint = DidYouMean(ClosestNames(wanted, names));
        error = "no style '" + value + "': looked at ";
        for (std::size_t i = 0; i < looked.size(); ++i)
            error += (i ? ", " : "") + looked[i];
        error += hint.empty() ? " (shaderhost styles lists them)" : "; " + hint;
        return false;
    }
    error = "no style file " + value + (EndsWithStyleExtension(value) ? "" : " (nor " + value + ".as)");
    return false;
}

std::string StylesListing(const std::string& moduleFolder) {
    const std::vector<StyleEntry> styles = ListStyles(moduleFolder);
    // The name column is at least 4 wide so that the "NAME" header fits.
    std::size_t width = 4;
    for (const StyleEntry& entry : styles)
        width = std::max(width, entry.name.size());
    std::string text;
    char line[4096];
    // Each style on two lines: its name, where it comes from and what it looks like, then its file.
    std::snprintf(line, sizeof line, "%-*s  %-7s  %s\n", int(width), "NAME", "FROM", "DESCRIPTION / FILE");
    text += line;
    for (const StyleEntry& entry : styles) {
        bool hidden = false;
        // A shipped style is marked when a user style has the same name, matching the order
        // FindStyle searches in.
        if (entry.shipped)
            for (const StyleEntry& other : styles)
                hidden = hidden || (!other.shipped && platform::SamePathIgnoringCase(other.name, entry.name));
        const std::string description = StyleDescription(entry.path);
        // The second line is indented by width + 9, and its own two spaces bring the path to
        // column width + 11, under the description on the line above.
        std::snprintf(line, sizeof line, "%-*s  %-7s  %s\n%-*s  %s%s\n", int(width), entry.name.c_str(),
                      entry.shipped ? "shipped" : "yours", description.empty() ? "-" : description.c_str(),
                      int(width + 9), "", entry.path.c_str(),
                      hidden ? "  (--style takes yours of the same name)" : "");
        text += line;
    }
    const std::string user = UserStyleFolder();
    text += "\nShipped styles: " + ShippedStyleFolder(moduleFolder) + "\n";
    text += user.empty() ? std::string("Your styles: no home folder is known\n")
                         : "Your styles: " + user + " (save one there with --save-style)\n";
    return text;
}
