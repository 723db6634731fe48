// The setup script "Installer.ini": what the setup program installs and how its pages look. It is a
// profile file; a missing file or key gives the defaults below, text values are cut to their buffers
// (260 bytes unless noted).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/common/setup_strings.h"

namespace setup {

// A font as the script describes it; every other font field is 0, except these two.
constexpr int kFontOutputPrecision = 7;
constexpr int kFontQuality = 4;
constexpr const char* kDefaultFontFace = "ＭＳ Ｐゴシック";

struct FontSpec {
    std::string face = kDefaultFontFace;  // at most 31 bytes
    int height = 13;
    int charSet = 1;
    int weight = 400;
};

// Lists longer than this are cut: a damaged count must not make the program allocate without end.
constexpr int kMaxListItems = 9999;

// The default of [Folder] Main (spelled so by the scripts that rely on it).
constexpr const char* kDefaultMainFolder = "Unkown";

struct SetupScript {
    // [Profile]
    std::string portal;  // base name of the portal profile
    std::string title;   // base name of the title profile and the title log
    std::string suffix;  // "prefix*postfix"
    int exceptUpdate = 2;
    std::string folderPemberlow;
    std::string windowTitle;
    // [Folder]
    std::string main = kDefaultMainFolder;
    // [Font]
    FontSpec titleFont{kDefaultFontFace, 20, 1, 700};
    FontSpec normalFont{kDefaultFontFace, 13, 1, 400};
    FontSpec boldFont{kDefaultFontFace, 14, 1, 700};
    // Page sections. A Font of 1 gives the page body the bold font; a Hide of 1 skips the page.
    int welcomeFont = 0;
    int titleHide = 0;
    int licenseHide = 0;
    int licenseFont = 1;
    std::string licenseDoc;
    int selectHide = 0;
    int selectFont = 0;
    std::vector<std::string> selectItems;  // Item1 .. Item<NumberOfItem>
    int destinationHide = 0;
    int destinationFont = 0;
    int readyHideItem = 0;
    int readyModeItem = 0;
    int readyFont = 0;
    int readyItemMenu = 0;
    int readyItemDesktop = 0;
    int finishFont = 0;
    std::string finishTextHelp;
    int finishItemHelp = 1;
    std::string finishDoc;

    // Reads the keys of [Profile], [Folder], [Font], the page sections and the Select item labels. With a
    // language ("en"), a text key written for it ("Item1[en]=...") is read in place of the plain one.
    void Read(const std::string& scriptPath, const std::string& language = "");
    // The body font of a page whose Font key has `fontKey`.
    const FontSpec& BodyFont(int fontKey) const { return fontKey == 1 ? boldFont : normalFont; }
};

// The keys of one Select choice (n counts from 1), read when the user leaves the Select page.
struct SelectChoice {
    std::string item;    // label, also %HOST%
    std::string define;  // variant letters (256 bytes)
    std::string suffix;
    std::string oldRegist;
    int searchMulti = 0;
    std::string searchPlugin;        // 13000 bytes
    std::string searchPluginRename;  // 2600 bytes
    std::string exeInstaller;
    std::string searchRegistName;
    std::string searchRegistSub;
    std::string searchFileName;
    std::string searchFileSub;
    int searchFileLevel = 3;

    void Read(const std::string& scriptPath, int n, const std::string& language = "");
    // A choice that searches for a host (condition HOST).
    bool SearchesHost() const { return searchFileLevel > 0; }
};

// Names of the action lists.
constexpr const char* kFileList = "File";
constexpr const char* kFolderList = "Folder";
constexpr const char* kLocalSettingsList = "LocalSettings";
constexpr const char* kRegistryHklmList = "Registry HKLM";
constexpr const char* kRegistryHkcuList = "Registry HKCU";
constexpr const char* kShortcutList = "Shortcut";
// Files of the installation put on the PATH: a symbolic link of each in the user's command folder (the
// administrator's: one for everybody), recorded in the title log's list of the same name.
constexpr const char* kCommandList = "Command";

// The whole action list `list`: the items of its section, then those of the section "list_c" for each
// character c of `variants`, in order. A letter given more than once adds its section once, and the
// whole list holds at most kMaxListItems items: a hostile Define cannot multiply a long section. Items are
// never cut: one that does not fit a path buffer (kPathBuffer) is the caller's to refuse. An item written
// for `language` ("Item1[en]=...") is read in place of the plain one.
std::vector<std::string> ReadActionList(const std::string& scriptPath, std::string_view list,
                                        std::string_view variants, const std::string& language = "");
// The key path of a registry list (its Path key).
std::string ReadRegistryPath(const std::string& scriptPath, std::string_view list);

// The fonts the removal program reads from [Font] of its page text file.
struct RemovalFonts {
    FontSpec normal{kDefaultFontFace, 13, 1, 400};
    FontSpec title{kDefaultFontFace, 13, 1, 700};

    void Read(const std::string& textPath);
};

// The setup window's caption: WindowTitle, or "インストール - TITLE / PORTAL" (the word from the texts in
// use) when it is empty, with the test mark in test mode.
std::string SetupCaption(const SetupScript& script, std::string_view titleName, std::string_view portalName,
                         bool testMode, std::string_view installWord = kStringInstall);

// In test mode a File entry naming a support file is a mistake of the product's author: raises the
// diagnostic box and returns false for such an entry.
bool CheckSourceEntry(std::string_view entry);

}  // namespace setup
