#include "filter/state_file.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/paths.h"
#include "platform/system_folders.h"

namespace {

constexpr const char* kStateFileName = "Shader.as";

// A folder below /usr belongs to the system's package manager: programs never write there at run time,
// even when the superuser (GIMP run as root) could, so that removing the package leaves nothing behind.
bool SystemFolder(const std::string& folder) {
    return folder.rfind("/usr/", 0) == 0;
}

// Only a folder this user may not write counts; any other failure leaves the files where they were.
bool Writable(const std::string& folder) {
    if (SystemFolder(folder)) return false;
    return !(access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS));
}

// `folder` itself when writable; else `name` in the user's own data folder, made when missing. Without
// a folder of the user's own the files stay in `folder`; their writes then fail as before.
std::string FolderToWrite(const std::string& folder, const std::string& name, bool writable) {
    if (writable) return folder;
    const std::string data = platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData, true);
    if (data.empty()) return folder;
    std::string own = platform::JoinPath(data, "sheenova-shader");
    if (!name.empty()) own = platform::JoinPath(own, name);
    return platform::MakeFolders(own) ? own : folder;
}

}  // namespace

std::string StateFilePath(const std::string& moduleFolder) {
    return StateFilePath(moduleFolder, Writable(moduleFolder));
}

std::string StateFilePath(const std::string& moduleFolder, bool moduleFolderWritable) {
    return platform::JoinPath(FolderToWrite(moduleFolder, "", moduleFolderWritable), kStateFileName);
}

std::string ThumbnailCacheFolder(const std::string& paletteFolder) {
    return ThumbnailCacheFolder(paletteFolder, Writable(paletteFolder));
}

std::string ThumbnailCacheFolder(const std::string& paletteFolder, bool paletteFolderWritable) {
    if (paletteFolder.empty() || paletteFolderWritable) return paletteFolder;
    // Keyed by the whole folder, so that two installations' palettes of one name never share a cache.
    std::error_code failed;
    std::filesystem::path whole =
        std::filesystem::weakly_canonical(std::filesystem::absolute(paletteFolder), failed);
    if (failed) return paletteFolder;
    std::string key = whole.lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    // A folder without a name of its own ("/") gets no cache folder of the user's.
    if (key == "/") return paletteFolder;
    return FolderToWrite(paletteFolder, "thumbnails" + key, false);
}
