#include "library/settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "filter/style_fields.h"
#include "library/palette_list.h"
#include "library/style_file.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace {

// The sections whose "Lock" key holds each panel's lock, in panel order.
constexpr const char* kLockSections[5] = {"MODEL", "MATERIAL", "TEXTURE", "FOREGROUND", "LIGHT"};

// A path read from the file keeps at most 254 bytes, like every path buffer of the record.
constexpr std::size_t kMaxStoredPath = 254;
std::string StoredPath(std::string path) {
    if (path.size() > kMaxStoredPath) path.resize(kMaxStoredPath);
    return path;
}

// Which style the file's values are: the style palette's item they are unchanged (empty when none), and
// the style file they were last loaded from.
constexpr const char* kStyleSection = "STYLE";
constexpr const char* kCurrentStyleKey = "CurrentStyle";
constexpr const char* kLoadedStyleKey = "LoadedStyle";

// A path with a line break in it cannot be written without breaking the file: it is written empty.
std::string QuotedOnOneLine(const std::string& path) {
    return platform::Quoted(platform::OnOneLine(path) ? path : std::string());
}

}  // namespace

void ReadSettings(const std::string& file, const std::string& picturesFolder, StyleParameters& style,
                  EditorSettings& s, const SettingsPalettes& palettes) {
    platform::ProfileDocument doc;
    doc.Load(file);
    for (const StyleField& field : kStyleFields)
        if (field.store == FieldStore::Settings)
            SetInteger(field, style, doc.GetInt(field.section, field.key, field.defaultValue));
    s.MotionUiDisp = doc.GetInt("SETTING", "MotionUiDisp", 1);
    s.MotionDevide = doc.GetInt("SETTING", "MotionDevide", 3);
    s.CopyRastra = doc.GetInt("SETTING", "CopyRastra", 0);
    const std::string work = StoredPath(doc.GetString("SETTING", "PathDefault", picturesFolder));
    std::memset(style.PathDefault, 0, sizeof style.PathDefault);
    std::memcpy(style.PathDefault, work.data(), work.size());
    s.BackupMode = doc.GetInt("BACKUP", "BackupMode", 1);
    s.RestoreWork = doc.GetInt("BACKUP", "RestoreWork", 1);
    if (style.SaveLock == 1)
        for (int p = 0; p < 5; ++p)
            s.Lock[p] = doc.GetInt(kLockSections[p], "Lock", 0);
    std::string chosen;
    if (PaletteList* styles = palettes.style) {
        styles->Load(file, false);
        // A file that says which style its values are (the editor's own, or one a program filled for the
        // editor to start from) has the style palette choose that style's item, none when it is not
        // listed; an older file keeps the stored choice.
        if (doc.HasKey(kStyleSection, kCurrentStyleKey))
            styles->Select(styles->IndexOf(doc.GetString(kStyleSection, kCurrentStyleKey, "")), false);
        chosen = styles->GetPath(styles->Current());
    }
    // Cut, the path would name another file: a longer one is not kept.
    std::string loaded = doc.GetString(kStyleSection, kLoadedStyleKey, chosen);
    if (loaded.size() > kMaxStoredPath) loaded.clear();
    std::memset(style.PathLoadedStyle, 0, sizeof style.PathLoadedStyle);
    std::memcpy(style.PathLoadedStyle, loaded.data(), loaded.size());
    if (palettes.texture) palettes.texture->Load(file, false);
    if (palettes.environment) palettes.environment->Load(file, false);
    s.ColorMode = doc.GetInt("MATERIAL", "ColorMode", 1);
    s.Channel = doc.GetInt("LIGHT", "Channel", 2);
    s.PathUser = StoredPath(doc.GetString("FILE", "PATHUSER", work));
    s.ExtUser = doc.GetInt("FILE", "EXTUSER", 1);
    s.PathUserTexture = StoredPath(doc.GetString("FILE", "PATHUSERTEXTURE", work));
    s.ExtUserTexture = doc.GetInt("FILE", "EXTUSERTEXTURE", 1);
    s.PathUserForeground = StoredPath(doc.GetString("FILE", "PATHUSERFOREGROUND", work));
    s.ExtUserForeground = doc.GetInt("FILE", "EXTUSERFOREGROUND", 1);
    s.Page = doc.GetInt("WINDOW", "Page", 0);
    s.PosX = doc.GetInt("WINDOW", "PosX", -1);
    s.PosY = doc.GetInt("WINDOW", "PosY", -1);
}

bool WriteSettings(const std::string& file, const StyleParameters& style, const EditorSettings& s,
                   const SettingsPalettes& palettes) {
    // Written in three rounds so that keys new to the file land in the same order as ever: the
    // settings, then the palette lists (which write themselves), then the editor's state.
    // errno tells why the first failing write failed, whatever the later ones did.
    int why = 0;
    const auto noted = [&why](bool ok) {
        if (!ok && why == 0) why = errno ? errno : EIO;
        return ok;
    };
    const auto failed = [&why] {
        errno = why;
        return false;
    };
    platform::ProfileDocument doc;
    // An existing file that cannot be read is never replaced by the keys written here alone.
    if (!noted(doc.LoadForUpdate(file))) return failed();
    for (const StyleField& field : kStyleFields)
        if (field.store == FieldStore::Settings)
            doc.SetString(field.section, field.key, std::to_string(GetInteger(field, style)));
    doc.SetString("SETTING", "MotionUiDisp", std::to_string(s.MotionUiDisp));
    doc.SetString("SETTING", "MotionDevide", std::to_string(s.MotionDevide));
    doc.SetString("SETTING", "CopyRastra", std::to_string(s.CopyRastra));
    doc.SetString("SETTING", "PathDefault", platform::Quoted(style.PathDefault));
    doc.SetString("BACKUP", "BackupMode", std::to_string(s.BackupMode));
    doc.SetString("BACKUP", "RestoreWork", std::to_string(s.RestoreWork));
    if (style.SaveLock == 1)
        for (int p = 0; p < 5; ++p)
            doc.SetString(kLockSections[p], "Lock", std::to_string(s.Lock[p]));
    bool ok = noted(doc.Save(file));

    if (palettes.style) ok = noted(palettes.style->Save(file)) && ok;
    if (palettes.texture) ok = noted(palettes.texture->Save(file)) && ok;
    if (palettes.environment) ok = noted(palettes.environment->Save(file)) && ok;

    if (!noted(doc.LoadForUpdate(file))) return failed();
    const std::string chosen = palettes.style ? palettes.style->GetPath(palettes.style->Current()) : "";
    doc.SetString(kStyleSection, kCurrentStyleKey, QuotedOnOneLine(chosen));
    doc.SetString(kStyleSection, kLoadedStyleKey, QuotedOnOneLine(style.PathLoadedStyle));
    doc.SetString("MATERIAL", "ColorMode", std::to_string(s.ColorMode));
    doc.SetString("LIGHT", "Channel", std::to_string(s.Channel));
    doc.SetString("FILE", "PATHUSER", platform::Quoted(s.PathUser));
    doc.SetString("FILE", "EXTUSER", std::to_string(s.ExtUser));
    doc.SetString("FILE", "PATHUSERTEXTURE", platform::Quoted(s.PathUserTexture));
    doc.SetString("FILE", "EXTUSERTEXTURE", std::to_string(s.ExtUserTexture));
    doc.SetString("FILE", "PATHUSERFOREGROUND", platform::Quoted(s.PathUserForeground));
    doc.SetString("FILE", "EXTUSERFOREGROUND", std::to_string(s.ExtUserForeground));
    doc.SetString("WINDOW", "Page", std::to_string(s.Page));
    doc.SetString("WINDOW", "PosX", std::to_string(s.PosX));
    doc.SetString("WINDOW", "PosY", std::to_string(s.PosY));
    ok = noted(doc.Save(file)) && ok;
    ok = noted(SaveStyleFile(file, style)) && ok;
    return ok || failed();
}

bool WriteStartingStyle(const std::string& file, const StyleParameters& style, const std::string& stylePath,
                        bool unchanged) {
    std::error_code failed;
    std::string path = stylePath.empty() ? stylePath : std::filesystem::absolute(stylePath, failed).string();
    if (failed || path.size() > kMaxStoredPath) path.clear();
    platform::ProfileDocument doc;
    if (!doc.LoadForUpdate(file)) return false;
    doc.SetString(kStyleSection, kCurrentStyleKey, QuotedOnOneLine(unchanged ? path : std::string()));
    doc.SetString(kStyleSection, kLoadedStyleKey, QuotedOnOneLine(path));
    return doc.Save(file) && SaveStyleFile(file, style);
}

bool IsSettingsKeyInStyleSection(const std::string& section, const std::string& key) {
    using platform::SamePathIgnoringCase;
    for (const char* lockSection : kLockSections)
        if (SamePathIgnoringCase(section, lockSection) && SamePathIgnoringCase(key, "Lock")) return true;
    return (SamePathIgnoringCase(section, "MATERIAL") && SamePathIgnoringCase(key, "ColorMode")) ||
           (SamePathIgnoringCase(section, "LIGHT") && SamePathIgnoringCase(key, "Channel"));
}
