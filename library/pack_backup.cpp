#include "library/pack_backup.h"

#include <cstdio>

#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace {

constexpr int kStringNoStyles = 570;
constexpr int kStringErrorHeading = 569;

std::string Format(int id, const std::string& a) {
    char text[1024];
    std::snprintf(text, sizeof text, FilterString(id), a.c_str());
    return text;
}

// The entry's source path with the name it is stored under: what a packed style or theme names, so
// that a restore points it at the entry's own copy.
std::string StoredPath(const PackEntry& e) {
    if (platform::FileNamePart(e.sourcePath) == e.storedName) return e.sourcePath;
    return platform::JoinPath(std::string(platform::FolderPart(e.sourcePath)), e.storedName);
}

// Keeps the numbered paths of `section` whose resolved file is in the pack, resolved and renumbered;
// the first `keepFirst` items stay whatever they are.
void CutList(platform::ProfileDocument& theme, const char* section, const char* countKey, int keepFirst,
             int maxCount, const PackBuilder& builder, const std::string& defaultFolder) {
    const int count = theme.GetInt(section, countKey, 0);
    std::vector<std::string> kept;
    for (int i = 1; i <= count; ++i) {
        const std::string path = theme.GetString(section, palette::PathKey(i), "");
        if (i <= keepFirst) {
            kept.push_back(path);
            continue;
        }
        if (const PackEntry* e = builder.Find(builder.Resolve(path, defaultFolder)))
            kept.push_back(StoredPath(*e));
    }
    theme.SetString(section, countKey, std::to_string(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i)
        theme.SetString(section, palette::PathKey(static_cast<int>(i) + 1), platform::Quoted(kept[i]));
    for (int i = static_cast<int>(kept.size()) + 1; i <= std::max(count, maxCount); ++i)
        theme.DeleteKey(section, palette::PathKey(i));
}

// A palette's list as its Save writes it: the count, then the numbered paths, quoted.
void AddList(platform::ProfileDocument& doc, const PaletteList& palette, const char* section,
             const char* countKey) {
    doc.SetString(section, countKey, std::to_string(palette.Count()));
    for (int i = 0; i < palette.Count(); ++i)
        doc.SetString(section, palette::PathKey(i + 1), platform::Quoted(palette.GetPath(i)));
}

}  // namespace

bool GatherBackup(int scope, const BackupSources& s, const std::string& packPath, PackBuilder& builder) {
    builder = PackBuilder{};
    builder.workFolder = s.workFolder;
    builder.packPath = packPath;
    // The theme is made in memory and packed from there: the Style folder may not be writable, and
    // a file left there by an earlier run must not be taken for this one's. The pack records it as
    // coming from the Style folder's "temp.ass", the name it always had.
    const std::string theme = platform::JoinPath(s.styleFolder, "temp.ass");

    if (s.styles.Count() == 0) builder.errors.push_back(FilterString(kStringNoStyles));
    for (int i = 0; i < s.styles.Count(); ++i) {
        if (scope == kBackupCurrentStyle && i != s.styles.Current()) continue;
        const std::string style = s.styles.GetPath(i);
        const std::size_t before = builder.entries.size();
        if (!builder.AddPackEntry(style, s.styleFolder)) continue;
        if (builder.entries.size() == before) continue;  // the same file twice: packed once
        const std::string added = builder.entries.back().sourcePath;
        platform::ProfileDocument doc;
        doc.Load(added);
        const std::string texture = doc.GetString("TEXTURE", "Filename", "");
        const std::string environment = doc.GetString("FOREGROUND", "Filename", "");
        if (!texture.empty()) builder.AddPackEntry(texture, s.textureFolder);
        if (!environment.empty()) builder.AddPackEntry(environment, s.foregroundFolder);
        // A picture stored under another name than its own (its name was taken in the pack) is named
        // so in the packed style.
        bool repointed = false;
        const std::pair<const char*, const std::string*> pictures[] = {{"TEXTURE", &s.textureFolder},
                                                                       {"FOREGROUND", &s.foregroundFolder}};
        for (const auto& [section, folder] : pictures) {
            const std::string value = doc.GetString(section, "Filename", "");
            if (value.empty()) continue;
            const PackEntry* e = builder.Find(builder.Resolve(value, *folder));
            if (!e || platform::FileNamePart(value) == e->storedName) continue;
            doc.SetString(section, "Filename", platform::Quoted(StoredPath(*e)));
            repointed = true;
        }
        if (repointed) builder.Replace(before, doc.Text());
        ++builder.styles;
    }
    if (scope == kBackupComplete) {
        for (int i = s.textures.MinCount(); i < s.textures.Count(); ++i)
            if (!s.textures.GetPath(i).empty()) builder.AddPackEntry(s.textures.GetPath(i), s.textureFolder);
        for (int i = s.environments.MinCount(); i < s.environments.Count(); ++i)
            if (!s.environments.GetPath(i).empty())
                builder.AddPackEntry(s.environments.GetPath(i), s.foregroundFolder);
    }
    if (!builder.errors.empty()) return false;

    // The theme: built from the three lists, cut down to what the pack holds.
    platform::ProfileDocument doc;
    AddList(doc, s.styles, "STYLE", "NumItem");
    AddList(doc, s.textures, "TEXTURE", "NumImage");
    AddList(doc, s.environments, "FOREGROUND", "NumImage");
    CutList(doc, "STYLE", "NumItem", 0, s.styles.MaxCount(), builder, s.styleFolder);
    CutList(doc, "TEXTURE", "NumImage", 1, s.textures.MaxCount(), builder, s.textureFolder);
    CutList(doc, "FOREGROUND", "NumImage", 1, s.environments.MaxCount(), builder, s.foregroundFolder);
    doc.SetString("STYLE", "IndexItem", std::to_string(std::max(s.styles.Current(), s.styles.MinCount())));
    builder.AddThemeText(theme, doc.Text());
    return builder.errors.empty();
}

std::vector<std::string> BackupSummary(int scope, const PackBuilder& builder) {
    std::vector<std::string> lines;
    if (!builder.errors.empty()) {
        lines.push_back(FilterString(kStringErrorHeading));
        lines.emplace_back();
        lines.insert(lines.end(), builder.errors.begin(), builder.errors.end());
        return lines;
    }
    lines.push_back(Format(553, std::string(platform::FileNamePart(builder.packPath))));
    char text[512];
    std::snprintf(text, sizeof text, FilterString(554), builder.styles,
                  static_cast<int>(builder.entries.size()),
                  FormatPackSize(kPackHeaderSize + builder.total).c_str());
    lines.push_back(text);
    lines.emplace_back();
    const int first = scope == kBackupCurrentStyle ? 555 : scope == kBackupAllStyles ? 557 : 559;
    lines.push_back(FilterString(first));
    lines.push_back(FilterString(first + 1));
    lines.push_back(FilterString(561));
    lines.emplace_back();
    for (std::size_t i = 0; i < builder.entries.size(); ++i) {
        std::snprintf(text, sizeof text, "%d. %s (%d byte)", static_cast<int>(i) + 1,
                      builder.entries[i].storedName.c_str(), static_cast<int>(builder.entries[i].size));
        lines.push_back(text);
    }
    return lines;
}
