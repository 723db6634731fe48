// The setup program's own string table, and the ids its code asks for.
#pragma once

#include <map>

namespace setup {

enum InstallerStringId {
    kStrFamilyProgram = 3,   // title of the family's main program window
    kStrContentManager = 4,  // title of the family's content manager window
    kStrLogoAddress = 1000,  // the logo button's web address (empty: the button is disabled)
    kStrCancelQuestion = 1200,
    kStrErrorMark = 1201,
    kStrErrorSummary = 1202,  // one %d: the error count
    kStrBrowseTitle = 1203,
    kStrKiloBytes = 1204,
    kStrInUseNotice = 1207,
    kStrTitleUpdated = 1208,  // two %s: title, portal
    kStrTitleAdded = 1209,    // two %s: title, portal
};

// The library that replaces the table (and whose removal-program twin is installed with the product).
constexpr const char* kInstallerLocalLibrary = "InstallerLocal.so";

std::map<int, const char*> InstallerStrings();

}  // namespace setup
