// The shell's special folders on this platform. They follow the XDG conventions; when the environment
// variable SHEENOVA_ROOT is set, every one of them (and the registry hives and the runtime folder) lies
// under that root, so that tests and dry runs touch nothing outside it.
//
// Mapping (ROOT = $SHEENOVA_ROOT, HOME = the home folder, DATA = $XDG_DATA_HOME or HOME/.local/share):
//   folder                   without a root                        with a root
//   LocalAppData             DATA                                  ROOT/.local/share
//   Pictures                 XDG_PICTURES_DIR or HOME/Pictures      ROOT/Pictures
//   Documents                XDG_DOCUMENTS_DIR or HOME/Documents    ROOT/Documents
//   StartMenu, Programs      DATA/applications                     ROOT/.local/share/applications
//   CommonStartMenu,
//   CommonPrograms           /usr/local/share/applications         ROOT/usr/local/share/applications
//   Desktop, CommonDesktop   XDG_DESKTOP_DIR or HOME/Desktop        ROOT/Desktop
//   ProgramFiles             /opt                                  ROOT/opt
//   Windows                  /usr/local/share                      ROOT/usr/local/share
//   System                   /usr/local/lib                        ROOT/usr/local/lib
//   Commands                 HOME/.local/bin                       ROOT/.local/bin
//   CommonCommands           /usr/local/bin                        ROOT/usr/local/bin
// The desktop has no all-users variant here, so both desktop folders are the user's own. The two
// command folders are where programs are put on the PATH, for the user alone or for everybody.
// Programs lie in two trees here, /opt and the system's /usr (ROOT/usr with a root): a search for an
// installed program walks both (SystemProgramFolder gives the second).
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

enum class SpecialFolder {
    LocalAppData,
    Pictures,
    Documents,
    StartMenu,
    Programs,
    CommonStartMenu,
    CommonPrograms,
    Desktop,
    CommonDesktop,
    ProgramFiles,
    Windows,
    System,
    Commands,
    CommonCommands,
};

// $SHEENOVA_ROOT, or empty when it is not set.
std::string SheenovaRoot();

// $HOME, else the home folder of the user's password entry; empty when neither gives one.
std::string HomeFolder();

// True when the user's own folders can be told: a root is set or a home folder is known.
bool UserFoldersAvailable();

// The folder's path; with `create`, the folder and its missing levels are made first. Empty when the
// path cannot be told or, with `create`, the folder does not exist afterwards.
std::string SpecialFolderPath(SpecialFolder folder, bool create);

// The system's program tree: /usr, or ROOT/usr when a root is set.
std::string SystemProgramFolder();

// The per-user folder for sockets and lock files: ROOT/run, else $XDG_RUNTIME_DIR/sheenova, else
// /tmp/sheenova-UID. It is made when missing (mode 0700) and refused (empty result) when it is not a
// folder owned by the user with no access for others, so that no other user can plant sockets or locks
// in it.
std::string RuntimeFolder();

// Makes `path` and every missing level; true when it is a folder afterwards.
bool MakeFolders(const std::string& path, mode_t mode = 0777);

}  // namespace platform
