// The setup program's own string table, and the ids its code asks for. The table holds every text the
// program shows of its own (the window's captions too), so that a Local library (InstallerLocal.so)
// replaces them all: string-table entries below 2000, the wizard window's texts from 2000.
#pragma once

#include <map>
#include <string_view>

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
    kStrInstall = 1205,
    kStrUpdate = 1206,
    kStrInUseNotice = 1207,
    kStrTitleUpdated = 1208,  // two %s: title, portal
    kStrTitleAdded = 1209,    // two %s: title, portal

    // The wizard window.
    kDlgBack = 2001,
    kDlgNext = 2002,
    kDlgCancel = 2003,
    kDlgFinish = 2004,
    kDlgYes = 2005,  // the buttons of the cancel question
    kDlgNo = 2006,
    kDlgDetails = 2010,  // the licence page: shows the licence document
    kDlgAgree = 2011,
    kDlgDisagree = 2012,
    kDlgSummary = 2013,     // shows the page's own text again in place of the document
    kDlgUnreadable = 2014,  // one %s: a licence document that cannot be read
    kDlgHostLabel = 2020,
    kDlgFolderLabel = 2021,
    kDlgBrowse = 2022,
    kDlgFreeNow = 2023,
    kDlgFreeAfter = 2024,
    kDlgMenuLabel = 2030,
    kDlgDesktopLabel = 2031,
    kDlgMenuChoice = 2032,     // 2032 .. 2035: the menu list
    kDlgDesktopChoice = 2036,  // 2036 .. 2038: the desktop list
    kDlgDesktopCheck = 2039,
    kDlgHelpCheck = 2040,  // the Finish page's check box when the script gives no caption
    kDlgHeading = 2100,    // 2100 + page index: a page's default heading
};

// The library that replaces the table (and whose removal-program twin is installed with the product).
constexpr const char* kInstallerLocalLibrary = "InstallerLocal.so";

std::map<int, const char*> InstallerStrings();

// The id of the default heading of the page text key `key` ("Welcome"); 0 for a page without one.
int HeadingId(std::string_view key);

}  // namespace setup
