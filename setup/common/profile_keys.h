// The keys the setup programs read from the portal and title profiles. Both are opened read-only with
// the fixed key; a missing file gives empty values.
#pragma once

#include <string>
#include <string_view>

namespace setup {

constexpr const char* kProfileExtension = "pro";

// The profile file of `baseName` in `folder`: "baseName.pro"; empty (no file) without a folder.
std::string ProfilePath(std::string_view folder, std::string_view baseName);

// MajorVer + MinorVer × 0.01, each read as a decimal integer.
double ProfileVersion(std::string_view majorVer, std::string_view minorVer);

struct PortalProfile {
    std::string windowName;  // the family's running program, closed before files change
    std::string menu;
    std::string localFolderCompany;
    std::string localFolderProduct;
    std::string localFolderVersion;
    std::string registName;
    std::string displayName;
    std::string displayIcon;
    std::string displayImage;
    std::string publisher;
    std::string urlInfoAbout;
    std::string urlUpdateInfo;
    std::string helpLink;
    std::string majorVer;
    std::string minorVer;

    void Read(const std::string& path);
    double Version() const { return ProfileVersion(majorVer, minorVer); }
};

struct TitleProfile {
    std::string title;
    std::string menu;
    std::string displayImage;
    std::string majorVer;
    std::string minorVer;

    void Read(const std::string& path);
    double Version() const { return ProfileVersion(majorVer, minorVer); }
};

}  // namespace setup
