#include "library/style_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "filter/strings.h"
#include "filter/style_fields.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/ui_services.h"

namespace {

// The panel that owns a section; the SYSTEM section belongs to none.
bool SectionLocked(const char* section, const StyleFileClient& client) {
    static const struct {
        const char* section;
        StylePanel panel;
    } owners[] = {{"MODEL", StylePanel::Shape},
                  {"MATERIAL", StylePanel::Material},
                  {"TEXTURE", StylePanel::Texture},
                  {"FOREGROUND", StylePanel::Environment},
                  {"LIGHT", StylePanel::Lighting}};
    for (const auto& o : owners)
        if (std::strcmp(o.section, section) == 0) return client.PanelLocked(o.panel);
    return false;
}

// A path read from a file keeps at most 254 bytes, as the record's path buffers do.
constexpr std::size_t kStoredPathMax = 254;

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool LoadStyleFile(const std::string& path, StyleParameters& style, const std::string& settingsFile,
                   StyleFileClient& client) {
    const bool isSettings = platform::SamePathIgnoringCase(path, settingsFile);
    if (!isSettings && !FileExists(path)) {
        char text[512];
        std::snprintf(text, sizeof text, FilterString(kStringFileNotFound), path.c_str());
        platform::Ui().ShowMessage({text, FilterString(kStringProductTitle), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, platform::Answer::Ok});
        return false;
    }
    platform::ProfileDocument file;
    file.Load(path);
    for (const StyleField& field : kStyleFields) {
        if (field.store != FieldStore::StyleFile || SectionLocked(field.section, client)) continue;
        if (field.IsText()) {
            std::string value = file.GetString(field.section, field.key, "");
            if (value.size() > kStoredPathMax) value.resize(kStoredPathMax);
            SetText(field, style, value);
        } else {
            SetInteger(field, style, file.GetInt(field.section, field.key, field.defaultValue));
        }
    }
    if (!isSettings) {
        // The record remembers where its values came from; a path too long to keep whole is not kept
        // cut, which would name another file.
        std::memset(style.PathLoadedStyle, 0, sizeof style.PathLoadedStyle);
        if (path.size() < sizeof style.PathLoadedStyle)
            std::memcpy(style.PathLoadedStyle, path.data(), path.size());
        std::string name(platform::FileNamePart(path));
        if (name.size() > 255) name.resize(255);
        client.SetCurrentStyleName(name);
    }
    client.Refresh();
    return true;
}

namespace {

// Sets every style key in `file`; false when a path could not be stored.
bool SetStyleKeys(platform::ProfileDocument& file, const StyleParameters& style) {
    bool ok = true;
    for (const StyleField& field : kStyleFields) {
        if (field.store != FieldStore::StyleFile) continue;
        const std::string value = field.IsText() ? platform::Quoted(std::string(GetText(field, style)))
                                                 : std::to_string(GetInteger(field, style));
        // A path with a line break in it cannot be written without breaking the file.
        if (!platform::OnOneLine(value)) {
            ok = false;
            continue;
        }
        file.SetString(field.section, field.key, value);
    }
    return ok;
}

}  // namespace

bool SaveStyleFile(const std::string& path, const StyleParameters& style) {
    platform::ProfileDocument file;
    if (!file.LoadForUpdate(path)) return false;
    const bool ok = SetStyleKeys(file, style);
    return file.Save(path) && ok;
}

bool StyleFileText(const std::string& existing, const StyleParameters& style, std::string& text) {
    platform::ProfileDocument file;
    file.SetText(existing);
    const bool ok = SetStyleKeys(file, style);
    text = file.Text();
    return ok;
}

bool IsStyleFileText(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    platform::ProfileDocument file;
    file.SetText(text);
    for (const StyleField& field : kStyleFields)
        if (field.store == FieldStore::StyleFile && !file.KeyNames(field.section).empty()) return true;
    return false;
}
