// Message boxes of the filter's string table: the text of a string id with its "%s" filled in, the
// product title and an exclamation icon; and the folder check the Setting and Restore dialogs share.
#pragma once

#include <string>

#include "platform/ui_services.h"

namespace editor {

platform::Answer ShowStringMessage(int stringId, const std::string& detail, platform::Buttons buttons,
                                   platform::Answer defaultAnswer);

// A folder that is to be written into: at most 255 bytes (else message 905), made with its missing
// parents after a Yes to question 903 (message 904 when that fails). False when it cannot be used.
bool CheckFolder(const std::string& folder);

}  // namespace editor
