/*
 * Fills a ShellFolders with the platform's special-folder paths, asking for each one without
 * creating it. Read first resets every field to empty, so a second call keeps nothing from the
 * call before. When the user's folders cannot be told, only a few fields are filled and a
 * diagnostic is shown.
 */
#include "setup/common/shell_folders.h"

#include "platform/system_folders.h"
#include "platform/ui_services.h"

namespace setup {

void ShellFolders::Read() {
    using platform::SpecialFolder;
    // Only told, never made: a folder is made by the step that writes into it (never in test mode).
    auto get = [](SpecialFolder folder) { return platform::SpecialFolderPath(folder, false); };
    *this = ShellFolders();
    // In this case only the program, Windows, system and common command folders get paths. The
    // rest stay empty from the reset above, and Read returns without asking for them.
    if (!platform::UserFoldersAvailable()) {
        programFiles = platform::SpecialFolderPath(SpecialFolder::ProgramFiles, false);
        windows = platform::SpecialFolderPath(SpecialFolder::Windows, false);
        system = platform::SpecialFolderPath(SpecialFolder::System, false);
        commonCommands = platform::SpecialFolderPath(SpecialFolder::CommonCommands, false);
        platform::Diagnostic("Error: SHGetMalloc (OutofMemory) / SHFolder");
        return;
    }
    localAppData = get(SpecialFolder::LocalAppData);
    myPictures = get(SpecialFolder::Pictures);
    myDocuments = get(SpecialFolder::Documents);
    startMenu = get(SpecialFolder::StartMenu);
    programs = get(SpecialFolder::Programs);
    commonStartMenu = get(SpecialFolder::CommonStartMenu);
    commonPrograms = get(SpecialFolder::CommonPrograms);
    desktop = get(SpecialFolder::Desktop);
    commonDesktop = get(SpecialFolder::CommonDesktop);
    programFiles = get(SpecialFolder::ProgramFiles);
    windows = get(SpecialFolder::Windows);
    system = get(SpecialFolder::System);
    commands = get(SpecialFolder::Commands);
    commonCommands = get(SpecialFolder::CommonCommands);
}

}  // namespace setup
