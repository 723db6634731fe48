/*
 * Builds the path of a profile file and reads the portal and title profiles through CryptProfile,
 * opened with the shared fixed key. Each Read copies a fixed set of named keys into the struct's
 * strings, and Version combines the MajorVer and MinorVer strings into one number through
 * ProfileVersion.
 */
#include "setup/common/profile_keys.h"

#include "platform/paths.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/decimal_text.h"
#include "setup/common/profile_key.h"

namespace setup {

std::string ProfilePath(std::string_view folder, std::string_view baseName) {
    std::string name(baseName);
    name += '.';
    name += kProfileExtension;
    // The test shows an empty folder gives an empty path, so a missing folder names no file.
    return platform::FileInFolder(folder, name);
}

double ProfileVersion(std::string_view majorVer, std::string_view minorVer) {
    // For example, "2" and "5" give 2 + 5 × 0.01 = 2.05. Two empty strings give 0.0, as the test
    // of a missing title profile shows.
    return LeadingInteger(majorVer) + LeadingInteger(minorVer) * 0.01;
}

void PortalProfile::Read(const std::string& path) {
    CryptProfile p;
    // The profile is only read here. The test shows a missing file still lets every Get run and
    // return empty text.
    p.Open(path, kProfileKey);
    windowName = p.Get("WindowName");
    menu = p.Get("Menu");
    localFolderCompany = p.Get("LocalFolderCompany");
    localFolderProduct = p.Get("LocalFolderProduct");
    localFolderVersion = p.Get("LocalFolderVersion");
    registName = p.Get("RegistName");
    displayName = p.Get("DisplayName");
    displayIcon = p.Get("DisplayIcon");
    displayImage = p.Get("DisplayImage");
    publisher = p.Get("Publisher");
    urlInfoAbout = p.Get("URLInfoAbout");
    urlUpdateInfo = p.Get("URLUpdateInfo");
    helpLink = p.Get("HelpLink");
    majorVer = p.Get("MajorVer");
    minorVer = p.Get("MinorVer");
}

void TitleProfile::Read(const std::string& path) {
    CryptProfile p;
    p.Open(path, kProfileKey);
    title = p.Get("Title");
    menu = p.Get("Menu");
    displayImage = p.Get("DisplayImage");
    majorVer = p.Get("MajorVer");
    minorVer = p.Get("MinorVer");
}

}  // namespace setup
