// The removal program's own string table, and the ids its code asks for. The table holds every text the
// program shows of its own (the window's captions too), so that a Local library (UnInstallerLocal.so)
// replaces them all: string-table entries below 2000, the wizard window's texts from 2000.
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

    // The wizard window (the same ids as the setup program's for the same buttons).
    kRemovalDlgBack = 2001,
    kRemovalDlgNext = 2002,
    kRemovalDlgCancel = 2003,
    kRemovalDlgFinish = 2004,
    kRemovalDlgYes = 2005,
    kRemovalDlgNo = 2006,
    kRemovalDlgCaption = 2050,  // the caption, followed by the portal's display name
    kRemovalDlgSeries = 2051,   // behind the portal's window name above the title list
    kRemovalDlgSelectAll = 2052,
    kRemovalDlgMessageCaption = 2053,  // the caption of the message that the program cannot run
};

// The library that replaces the table; the setup program installs it beside the removal program.
constexpr const char* kRemovalLocalLibrary = "UnInstallerLocal.so";

std::map<int, const char*> UnInstallerStrings();

}  // namespace setup
