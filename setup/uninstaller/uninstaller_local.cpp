// The removal program's English texts, built as UnInstallerLocal.so: beside the program, it replaces the
// program's own (Japanese) table for every user whose locale does not ask for Japanese.
#include <map>

#include "setup/uninstaller/uninstaller_strings.h"

namespace {

// Built once, on the first call, as a function-local static. The map therefore lives until the
// program ends, and the `const char*` values that LocalString hands out stay valid for as long as
// a caller keeps them. Keys are setup's UnInstallerStringId values; an id left out here has no
// entry.
const std::map<int, const char*>& Texts() {
    using namespace setup;
    static const std::map<int, const char*> texts = {
        {kRemovalStrCannotRun, "The files the removal needs are missing, so it cannot run."},
        {kRemovalStrErrorMark, "*** Error *** > "},
        {kRemovalStrTitleColumn, "Title"},
        {kRemovalStrCancelQuestion, "Do you want to stop the removal?"},
        {kRemovalStrFamilyProgram, "Pemberlow Playgrove"},
        {kRemovalStrContentManager, "Content Manager"},
        {kRemovalStrLogoAddress, ""},
        {kRemovalStrCloseNotice,
         "This program is about to be removed.\nPlease close it.\nClick here to bring the program to the "
         "front."},
        {kRemovalStrRemoved, "The titles have been removed.\n%s"},

        {kRemovalDlgBack, "< &Back"},
        {kRemovalDlgNext, "&Next >"},
        {kRemovalDlgCancel, "Cancel"},
        {kRemovalDlgFinish, "Finish"},
        {kRemovalDlgYes, "&Yes"},
        {kRemovalDlgNo, "&No"},
        {kRemovalDlgCaption, "Uninstall - "},
        {kRemovalDlgSeries, " series"},
        {kRemovalDlgSelectAll, "Select all"},
        {kRemovalDlgMessageCaption, "Uninstall"},
    };
    return texts;
}

}  // namespace

// C linkage and default visibility keep the symbol under its plain, unmangled name in the shared
// library; it reports the language code of this table.
extern "C" __attribute__((visibility("default"))) const char* LocalLanguage() {
    return "en";
}

// Looks the id up in Texts() and returns its English text, or nullptr when the table has no entry,
// for example for id 12.
extern "C" __attribute__((visibility("default"))) const char* LocalString(int id) {
    const auto found = Texts().find(id);
    return found == Texts().end() ? nullptr : found->second;
}
