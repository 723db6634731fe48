/*
 * Shows messages from the filter's string table and checks work folders with them; CheckFolder
 * tests the length, then existence, then asks and makes the folder, stopping at the first refusal.
 */
#include "editor/string_messages.h"

#include <QDir>
#include <cstdio>

#include "filter/strings.h"

namespace editor {

namespace {
constexpr std::size_t kMaxFolderBytes = 255;
}

platform::Answer ShowStringMessage(int stringId, const std::string& detail, platform::Buttons buttons,
                                   platform::Answer defaultAnswer) {
    char text[2048];
    // The string-table text is the format and detail fills it; results over 2047 bytes are cut.
    std::snprintf(text, sizeof text, FilterString(stringId), detail.c_str());
    return platform::Ui().ShowMessage(
        {text, FilterString(kStringProductTitle), buttons, platform::Icon::Exclamation, defaultAnswer});
}

bool CheckFolder(const std::string& folder) {
    if (folder.size() > kMaxFolderBytes) {
        ShowStringMessage(905, folder, platform::Buttons::Ok, platform::Answer::Ok);
        return false;
    }
    const QString path = QString::fromStdString(folder);
    if (QDir(path).exists()) return true;
    if (ShowStringMessage(903, folder, platform::Buttons::YesNo, platform::Answer::Yes) !=
        platform::Answer::Yes)
        return false;
    // mkpath also makes every missing parent.
    if (QDir().mkpath(path)) return true;
    ShowStringMessage(904, folder, platform::Buttons::Ok, platform::Answer::Ok);
    return false;
}

}  // namespace editor
