// The setup program's English texts, built as InstallerLocal.so: beside the program, it replaces the
// program's own (Japanese) table for every user whose locale does not ask for Japanese.
#include <map>

#include "setup/installer/installer_strings.h"

namespace {

// Built once, on the first call, as a function-local static; every later call returns the same
// map. Ids without an entry, such as kDlgHeading + 1, have no English text.
const std::map<int, const char*>& Texts() {
    using namespace setup;
    // kDlgMenuChoice + n and kDlgDesktopChoice + n are consecutive ids for the choice lists.
    // kDlgHeading + n uses the page numbers of kHeadingPages in installer_strings.cpp (0 Welcome
    // to 11 Finish).
    static const std::map<int, const char*> texts = {
        {kStrFamilyProgram, "Pemberlow Playgrove"},
        {kStrContentManager, "Content Manager"},
        {kStrLogoAddress, ""},
        {kStrCancelQuestion, "Do you want to stop the installation?"},
        {kStrErrorMark, "*** Error *** > "},
        {kStrErrorSummary,
         "%d errors occurred during the installation.\nWe are sorry; please report what the log above "
         "shows."},
        {kStrBrowseTitle, "Choose the install folder"},
        {kStrKiloBytes, "KB"},
        {kStrInstall, "Installation"},
        {kStrUpdate, "Update"},
        {kStrInUseNotice,
         "This program is about to be updated.\nPlease close it.\nClick here to bring the program to the "
         "front."},
        {kStrTitleUpdated, "The title has been updated.\n%s / %s"},
        {kStrTitleAdded, "A new title has been added.\n%s / %s"},

        {kDlgBack, "< &Back"},
        {kDlgNext, "&Next >"},
        {kDlgCancel, "Cancel"},
        {kDlgFinish, "Finish"},
        {kDlgYes, "&Yes"},
        {kDlgNo, "&No"},
        {kDlgDetails, "Show details"},
        {kDlgAgree, "I agree"},
        {kDlgDisagree, "I disagree"},
        {kDlgSummary, "Show summary"},
        {kDlgUnreadable, "%s cannot be read."},
        {kDlgHostLabel, "Host program"},
        {kDlgFolderLabel, "Install to:"},
        {kDlgBrowse, "Browse..."},
        {kDlgFreeNow, "Free space now:"},
        {kDlgFreeAfter, "Free space after installing:"},
        {kDlgMenuLabel, "Menu"},
        {kDlgDesktopLabel, "Icon"},
        {kDlgMenuChoice + 0, "Programs menu of all users (recommended)"},
        {kDlgMenuChoice + 1, "Start menu of all users"},
        {kDlgMenuChoice + 2, "Programs menu of the current user"},
        {kDlgMenuChoice + 3, "Start menu of the current user"},
        {kDlgDesktopChoice + 0, "Desktop of all users"},
        {kDlgDesktopChoice + 1, "Desktop of the current user"},
        {kDlgDesktopChoice + 2, "None"},
        {kDlgDesktopCheck, "Create a shortcut on the desktop"},
        {kDlgHelpCheck, "Show how to use it"},
        {kDlgHeading + 0, "Welcome"},
        {kDlgHeading + 2, "Licence terms"},
        {kDlgHeading + 4, "Choose the host program"},
        {kDlgHeading + 7, "Choose the install folder"},
        {kDlgHeading + 8, "Ready to install"},
        {kDlgHeading + 10, "Installing..."},
        {kDlgHeading + 11, "The installation is complete"},
    };
    return texts;
}

}  // namespace

// Exported as unmangled C symbols with default visibility, so the library's user can find them by
// name; this one names the language of the table.
extern "C" __attribute__((visibility("default"))) const char* LocalLanguage() {
    return "en";
}

// Returns nullptr for an id the table lacks, for example LocalString(kDlgHeading + 1). Other ids
// give pointers to string literals, which stay valid while the library is loaded.
extern "C" __attribute__((visibility("default"))) const char* LocalString(int id) {
    const auto found = Texts().find(id);
    return found == Texts().end() ? nullptr : found->second;
}
