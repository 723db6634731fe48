#include "host/style_descriptor.h"

#include <sys/stat.h>

#include "filter/style_fields.h"
#include "library/style_file.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool BuildStyle(const std::string& styleFile, const std::vector<std::string>& settings,
                StyleParameters& style, std::string& error) {
    style = DefaultStyleParameters();
    if (!styleFile.empty()) {
        // Checked here so that a missing file is one line of error, not a message box.
        if (!IsFile(styleFile)) {
            error = "cannot read the style file " + styleFile;
            return false;
        }
        StyleFileClient noEditor;
        if (!LoadStyleFile(styleFile, style, "", noEditor)) {
            error = "cannot read the style file " + styleFile;
            return false;
        }
    }
    for (const std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        const StyleField* field = FindFieldByName(name);
        if (equals == std::string::npos || name.empty()) {
            error = "--set wants KEY=VALUE, not '" + setting + "'";
            return false;
        }
        if (!field || !field->HasKey()) {
            error = "unknown style key '" + name + "'";
            return false;
        }
        const std::string value = setting.substr(equals + 1);
        if (!SetFromText(*field, style, value)) {
            error = "'" + value + "' does not fit " + name +
                    (field->IsText() ? " (at most 255 bytes)" : " (a whole number)");
            return false;
        }
    }
    return true;
}

DescriptorItems StyleDescriptor(const StyleParameters& style) {
    DescriptorItems items;
    for (const StyleField* field : ScriptKeys()) {
        if (field->IsText())
            items.push_back(DescriptorItem::Text(field->code, std::string(GetText(*field, style))));
        else
            items.push_back(DescriptorItem::Integer(field->code, GetInteger(*field, style)));
    }
    return items;
}
