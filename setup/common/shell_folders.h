// The special folders the setup programs use, read once at start. Reading makes none of them: the
// installation step that writes into a folder makes it (platform::MakeFolders) when it is missing, and
// a test-mode run makes none, so that starting a setup program leaves the user's folders as they are.
#pragma once

#include <string>

namespace setup {

struct ShellFolders {
    std::string localAppData;     // HostLocal and OwnLocal copies
    std::string myPictures;       // read, not used
    std::string myDocuments;      // read, not used
    std::string startMenu;        // current user: menu choice 3
    std::string programs;         // current user: menu choice 2
    std::string commonStartMenu;  // all users: menu choice 1
    std::string commonPrograms;   // all users: menu choice 0
    std::string desktop;          // current user: desktop choice 1
    std::string commonDesktop;    // all users: desktop choice 0 and the desktop check box
    std::string programFiles;     // the default programs folder
    std::string windows;          // File flag 64
    std::string system;           // File flag 128
    std::string commands;         // the Command list's links, for a per-user installation
    std::string commonCommands;   // the same for an installation for everybody (by the administrator)

    // Reads all fourteen. When the user's folders cannot be told at all, every one is empty except the
    // programs, Windows and system folders, and the diagnostic box says so.
    void Read();
};

}  // namespace setup
