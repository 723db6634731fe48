// The removal program's own string table, and the ids its code asks for.
#pragma once

#include <map>

namespace setup {

enum UnInstallerStringId {
    kRemovalStrCannotRun = 4,  // the logs or the portal profile are missing
    kRemovalStrErrorMark = 6,
    kRemovalStrTitleColumn = 8,
    kRemovalStrCancelQuestion = 10,
    kRemovalStrFamilyProgram = 13,   // title of the family's main program window
    kRemovalStrContentManager = 14,  // title of the family's content manager window
    kRemovalStrLogoAddress = 1000,   // the logo button's web address (empty: the button is disabled)
    kRemovalStrCloseNotice = 1020,   // asks the family's program to close
    kRemovalStrRemoved = 1021,       // one %s: the removed titles, or the portal
};

// The library that replaces the table; the setup program installs it beside the removal program.
constexpr const char* kRemovalLocalLibrary = "UnInstallerLocal.so";

std::map<int, const char*> UnInstallerStrings();

}  // namespace setup
