/*
 * Builds the style a run uses by laying up to three sources over the defaults in a fixed order: a
 * style file, then a recorded descriptor, then each --set from the command line. A later source
 * overrides an earlier one only for the keys it names. Each numeric value set by a source is kept
 * inside its control's range, with a warning when it is moved, and the colour form set last
 * decides the other form. The texture and environment pictures are then looked for where the
 * module will look. Problems there become warnings, while an unreadable source or a bad --set
 * stops the build with an exit status.
 */
#include "host/style_descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/utilities.h"
#include "filter/style_fields.h"
#include "host/picture_files.h"
#include "host/style_keys.h"
#include "library/settings.h"
#include "library/style_file.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/regular_file.h"

namespace {

// stat follows links, so a link to a regular file counts as a file; a folder or device does not.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why a file that is there cannot be read, for messages.
std::string WhyNotReadable(const std::string& path) {
    struct stat st;
    // The reasons go from missing, to folder, to another kind of non-file, to permission; a file
    // that passes all of these but still failed to load gets the last, plain reason.
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is " + platform::NonFileKind(path) + ", not a file";
    if (access(path.c_str(), R_OK) != 0) return "no permission to read it";
    return "it cannot be read";
}

bool ReadText(const std::string& path, std::string& text) {
    return platform::ReadRegularFile(path, text);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return platform::SamePathIgnoringCase(a, b);
}

std::string CurrentFolder() {
    char buffer[4096];
    // A working folder that cannot be read, or whose path is longer than the buffer, gives ".".
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// A value outside its control's range is used at the nearer end of the range, with a warning.
void CheckRange(const StyleField& field, StyleParameters& style, const std::string& where,
                Diagnostics& diagnostics, bool commandLine) {
    // Text fields have no range to check.
    if (field.IsText()) return;
    const int32_t value = GetInteger(field, style);
    if (value >= field.minimum && value <= field.maximum) return;
    // With a range of 0..100 and a value of 150, 100 is stored and the warning reads "...=150 is
    // outside 0..100" with "100 is used".
    const int32_t used = std::clamp(value, field.minimum, field.maximum);
    diagnostics.Warn(where + "=" + std::to_string(value) + " is outside " + std::to_string(field.minimum) +
                         ".." + std::to_string(field.maximum),
                     std::to_string(used) + " is used", commandLine);
    SetInteger(field, style, used);
}

bool IsStyleSection(const std::string& section) {
    // Only fields kept in style files count, and section names match without regard to case, so
    // [model] is the same as [MODEL].
    for (const StyleField& field : kStyleFields)
        if (field.store == FieldStore::StyleFile && SameIgnoringCase(section, field.section)) return true;
    return false;
}

const StyleField* StyleFileField(const std::string& section, const std::string& key) {
    for (const StyleField& field : kStyleFields)
        if (field.store == FieldStore::StyleFile && SameIgnoringCase(section, field.section) &&
            SameIgnoringCase(key, field.key))
            return &field;
    return nullptr;
}

bool IsWholeNumber(const std::string& text) {
    int32_t value = 0;
    // A leading plus is skipped because from_chars rejects it; first != end rejects "" and a bare
    // "+", the end check rejects trailing text such as "12px", and values beyond int32 fail with
    // out-of-range.
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, failure] = std::from_chars(first, text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && first != end;
}

// Checks a style file against what style files hold, then loads it by the style-file rules and keeps
// every value inside its control's range.
int LoadCheckedStyleFile(const std::string& path, StyleParameters& style, Diagnostics& diagnostics,
                         std::string& error) {
    platform::ProfileDocument file;
    // The file must be a regular file the user may read that also parses; otherwise WhyNotReadable
    // gives the reason.
    if (!IsFile(path) || access(path.c_str(), R_OK) != 0 || !file.Load(path)) {
        error = "cannot read the style file " + path + ": " + WhyNotReadable(path);
        return kExitFailed;
    }
    std::vector<std::string> seen;
    for (const std::string& section : file.SectionNames()) {
        // A section that repeats under another case is checked once.
        if (!IsStyleSection(section) || std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
                return SameIgnoringCase(s, section);
            }))
            continue;
        seen.push_back(section);
        std::vector<std::string> known;
        for (const StyleField& field : kStyleFields)
            if (field.store == FieldStore::StyleFile && SameIgnoringCase(section, field.section))
                known.push_back(field.key);
        for (const std::string& key : file.KeyNames(section)) {
            // Empty names and names starting with ';' or '#' are passed over as comments, and so
            // are keys that IsSettingsKeyInStyleSection accepts.
            if (key.empty() || key[0] == ';' || key[0] == '#' || StyleFileField(section, key) ||
                IsSettingsKeyInStyleSection(section, key))
                continue;
            // The suggestion compares the unknown key only with the keys of its own section.
            const std::string hint = DidYouMean(ClosestNames(key, known));
            diagnostics.Warn(path + ": [" + section + "] " + key + " is not a key of style files" +
                                 (hint.empty() ? "" : " (" + hint + ")"),
                             "it is left out");
        }
    }
    // A file with no known section still loads, with every key at its default.
    if (seen.empty())
        diagnostics.Warn(
            path +
                " is not a style file: it has none of the sections [SYSTEM], [MODEL], [MATERIAL], "
                "[TEXTURE], [FOREGROUND], [LIGHT]",
            "every key keeps its default");
    // A value that is not a number is read by the style-file rules, then kept inside its range; one
    // warning tells the value used in the end.
    std::vector<const StyleField*> told;
    // For a value that is not a whole number, the reported value is GetInt's reading of the text,
    // falling back to the field's default, then clamped. told records these fields so that the
    // range pass below clamps them without warning a second time.
    for (const StyleField& field : kStyleFields) {
        if (field.store != FieldStore::StyleFile || field.IsText() || !file.HasKey(field.section, field.key))
            continue;
        const std::string value = file.GetString(field.section, field.key, "");
        if (IsWholeNumber(value)) continue;
        told.push_back(&field);
        const int used = std::clamp(file.GetInt(field.section, field.key, field.defaultValue), field.minimum,
                                    field.maximum);
        const std::string where = path + ": [" + field.section + "] " + field.key;
        if (value.empty())
            diagnostics.Warn(where + " has no value", "the default " + std::to_string(used) + " is used");
        else
            diagnostics.Warn(where + "=" + value + " is not a whole number",
                             std::to_string(used) + " is used");
    }

    StyleFileClient noEditor;
    // LoadStyleFile does the loading; the passes above only warned.
    if (!LoadStyleFile(path, style, "", noEditor)) {
        error = "cannot read the style file " + path;
        return kExitFailed;
    }
    // Only keys present in the file are range-checked, so defaults never cause a warning.
    for (const StyleField& field : kStyleFields) {
        if (field.store != FieldStore::StyleFile || !file.HasKey(field.section, field.key)) continue;
        if (std::find(told.begin(), told.end(), &field) != told.end())
            SetInteger(field, style, std::clamp(GetInteger(field, style), field.minimum, field.maximum));
        else
            CheckRange(field, style, path + ": [" + std::string(field.section) + "] " + field.key,
                       diagnostics, false);
    }
    return kExitDone;
}

enum class ColourForm { None, Rgb, Hsv };

// The forms are matched by field name: the three RGB channels and the three HSV parts of the
// material colour.
ColourForm FormOf(const StyleField& field) {
    const std::string_view name = field.name;
    if (name == "ColorR" || name == "ColorG" || name == "ColorB") return ColourForm::Rgb;
    if (name == "ColorH" || name == "ColorS" || name == "ColorV") return ColourForm::Hsv;
    return ColourForm::None;
}

// Lays a recorded descriptor over the style: the keys it names take its values, the others keep theirs.
int ApplyReplay(const std::string& path, StyleParameters& style, Diagnostics& diagnostics, ColourForm& colour,
                std::string& error) {
    std::string text;
    if (!IsFile(path) || !ReadText(path, text)) {
        error = "cannot read " + path + ": " + WhyNotReadable(path);
        return kExitFailed;
    }
    DescriptorItems items;
    if (!DescriptorFromText(text, items, error)) {
        error = path + ": " + error;
        return kExitFailed;
    }
    for (const DescriptorItem& item : items) {
        // The key's four bytes, most significant first, spelled as a code for messages.
        const std::string code = {char(item.key >> 24), char(item.key >> 16), char(item.key >> 8),
                                  char(item.key)};
        const StyleField* field = FindFieldByCode(item.key);
        // Codes with no field, or whose field has no script key, are left out with a warning; the
        // replay goes on.
        if (!field || !field->HasKey()) {
            diagnostics.Warn(path + ": '" + code + "' is not a style key", "it is left out");
            continue;
        }
        const std::string where = path + ": " + field->name + " (" + code + ")";
        if (field->IsText()) {
            if (item.type != kPiTypeText && item.type != kPiTypeString) {
                diagnostics.Warn(where + " is not recorded as a text", "it is left out");
                continue;
            }
            // A text payload ends at its first zero byte, if it has one.
            const std::string value = item.payload.substr(0, item.payload.find('\0'));
            if (!SetText(*field, style, value)) {
                diagnostics.Warn(where + " is longer than 255 bytes", "it is left out");
                continue;
            }
            continue;
        }
        // Integer, boolean and count items are all read as whole numbers through AsInteger.
        if (item.type != kPiTypeInteger && item.type != kPiTypeBoolean && item.type != kPiTypeCount) {
            diagnostics.Warn(where + " is not recorded as a whole number", "it is left out");
            continue;
        }
        SetInteger(*field, style, item.AsInteger());
        CheckRange(*field, style, where, diagnostics, false);
        // Each replayed colour item makes its form the last one set, so the order of the items in
        // the recording decides.
        if (FormOf(*field) != ColourForm::None) colour = FormOf(*field);
    }
    return kExitDone;
}

// The editor's colour picker keeps both forms of the material colour in step: the form that was set
// last decides the other.
void SyncColour(StyleParameters& style, ColourForm form) {
    // H, S and V are rescaled from the fields' ranges before FromHSV, and back after ToHSV with
    // integer division: a value of 128 becomes 128 * 100 / 255 = 50. With ColourForm::None both
    // forms stay as loaded.
    if (form == ColourForm::Hsv) {
        ColorRGB rgb{style.ColorR, style.ColorG, style.ColorB};
        FromHSV(style.ColorH * 251 / 359, style.ColorS * 255 / 100, style.ColorV * 255 / 100, rgb);
        style.ColorR = rgb.red;
        style.ColorG = rgb.green;
        style.ColorB = rgb.blue;
    } else if (form == ColourForm::Rgb) {
        const ColorHSV hsv = ToHSV({style.ColorR, style.ColorG, style.ColorB});
        style.ColorH = hsv.hue * 359 / 255;
        style.ColorS = hsv.saturation * 100 / 255;
        style.ColorV = hsv.value * 100 / 255;
    }
}

// A texture or environment picture must be there and readable where the module will look for it.
void CheckPicture(const StyleField& field, const StyleParameters& style, const std::string& folder,
                  const std::string& label, const std::string& origin, bool commandLine,
                  const std::string& libraryFolder, Diagnostics& diagnostics) {
    // An empty path means no picture, so nothing is checked.
    const std::string path(GetText(field, style));
    if (path.empty()) return;
    std::vector<std::string> places;
    if (platform::IsAbsolutePath(path)) {
        places.push_back(path);
    } else {
        // A path from the command line is looked for first in the current folder, then in the
        // module's folder for that kind; a path from a style file or recording only in the
        // module's folder.
        if (commandLine) places.push_back(platform::JoinPath(CurrentFolder(), path));
        places.push_back(platform::JoinPath(folder, path));
    }
    const std::string from = origin.empty() ? "" : " (from " + origin + ")";
    const std::string outcome = "the object is shaded without it";
    for (const std::string& place : places) {
        // Something that is neither a file nor a folder, such as a socket, ends the search with a
        // warning; a folder is passed over and the next place is tried.
        if (const std::string kind = platform::NonFileKind(place); !kind.empty() && kind != "a folder") {
            diagnostics.Warn(
                "the " + label + " " + place + from + " cannot be read: it is " + kind + ", not a file",
                outcome, commandLine);
            return;
        }
        // The first regular file found decides the outcome, whether or not it can be read.
        if (!IsFile(place)) continue;
        if (access(place.c_str(), R_OK) != 0)
            diagnostics.Warn(
                "the " + label + " " + place + from + " cannot be read: no permission to read it", outcome,
                commandLine);
        else if (!PictureReadable(libraryFolder, place))
            diagnostics.Warn("the " + label + " " + place + from +
                                 " cannot be read: it is not a picture the image library reads",
                             outcome, commandLine);
        return;
    }
    std::string looked;
    for (const std::string& place : places)
        looked += (looked.empty() ? "" : ", ") + place;
    // No place held the file, so the warning lists every place looked at, in order.
    diagnostics.Warn("the " + label + " '" + path + "'" + from + " is not found: looked at " + looked,
                     outcome, commandLine);
}

}  // namespace

void SetModuleFolders(StyleSources& sources, const std::string& moduleFolder,
                      const std::string& libraryFolder) {
    // Relative picture paths are looked for in these two subfolders of the module's folder.
    sources.textureFolder = platform::JoinPath(moduleFolder, "Texture");
    sources.foregroundFolder = platform::JoinPath(moduleFolder, "Foreground");
    sources.libraryFolder = libraryFolder;
}

int BuildStyle(const StyleSources& sources, StyleParameters& style, Diagnostics& diagnostics,
               std::string& error) {
    // Each build starts from the defaults, so nothing from an earlier build carries over.
    style = DefaultStyleParameters();
    const StyleField& texture = *FindFieldByName("PathTexture");
    const StyleField& environment = *FindFieldByName("PathForeGround");
    std::string textureOrigin, environmentOrigin;
    bool textureByCommandLine = false, environmentByCommandLine = false;
    ColourForm colour = ColourForm::None;

    if (!sources.styleFile.empty()) {
        if (int status = LoadCheckedStyleFile(sources.styleFile, style, diagnostics, error);
            status != kExitDone)
            return status;
        // Both pictures are credited to the style file until a later source changes them.
        textureOrigin = environmentOrigin = sources.styleFile;
    }
    if (!sources.replay.empty()) {
        // The paths before the replay are kept so that a picture the replay changes is credited to
        // it in messages.
        const std::string before[2] = {std::string(GetText(texture, style)),
                                       std::string(GetText(environment, style))};
        if (int status = ApplyReplay(sources.replay, style, diagnostics, colour, error); status != kExitDone)
            return status;
        if (GetText(texture, style) != before[0]) textureOrigin = sources.replay;
        if (GetText(environment, style) != before[1]) environmentOrigin = sources.replay;
    }
    for (const std::string& setting : sources.settings) {
        // The name ends at the first '=', so a value may itself contain '='; "Height" or "=5" is a
        // usage error.
        const std::size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        if (equals == std::string::npos || name.empty()) {
            error = "--set wants KEY=VALUE, not '" + setting + "'";
            return kExitUsage;
        }
        // FindKey fills error itself when the name is unknown.
        const StyleField* field = FindKey(name, error);
        if (!field) return kExitUsage;
        std::string value = setting.substr(equals + 1);
        if (field->IsText()) {
            // A relative path is taken from the current folder when a file is there.
            if (!value.empty() && !platform::IsAbsolutePath(value) && IsFile(value)) {
                if (char* resolved = realpath(value.c_str(), nullptr)) {
                    value = resolved;
                    std::free(resolved);
                }
            }
            if (!SetText(*field, style, value)) {
                error = "the path given to " + name + " is longer than 255 bytes";
                return kExitUsage;
            }
            (field == &texture ? textureOrigin : environmentOrigin) = "--set " + name;
            (field == &texture ? textureByCommandLine : environmentByCommandLine) = true;
            continue;
        }
        if (!SetFromText(*field, style, value)) {
            error =
                "'" + value + "' is not a whole number for " + field->name + " (" + RangeText(*field) + ")";
            return kExitUsage;
        }
        // A --set value outside its range is clamped with a warning, not refused.
        CheckRange(*field, style, name, diagnostics, true);
        if (FormOf(*field) != ColourForm::None) colour = FormOf(*field);
    }
    // Runs once after every source: with ColorH from a recording and ColorR from --set, RGB was
    // set last, so HSV is worked out again from it.
    SyncColour(style, colour);

    // Checked after every source, so only the final paths are looked for.
    CheckPicture(texture, style, sources.textureFolder, "texture", textureOrigin, textureByCommandLine,
                 sources.libraryFolder, diagnostics);
    CheckPicture(environment, style, sources.foregroundFolder, "environment picture", environmentOrigin,
                 environmentByCommandLine, sources.libraryFolder, diagnostics);
    return kExitDone;
}

DescriptorItems StyleDescriptor(const StyleParameters& style) {
    DescriptorItems items;
    // Each script key, in ScriptKeys order, becomes one item, a text or an integer by the field's
    // kind, in the form ApplyReplay reads back.
    for (const StyleField* field : ScriptKeys()) {
        if (field->IsText())
            items.push_back(DescriptorItem::Text(field->code, std::string(GetText(*field, style))));
        else
            items.push_back(DescriptorItem::Integer(field->code, GetInteger(*field, style)));
    }
    return items;
}
