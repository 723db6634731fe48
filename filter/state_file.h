// Where the filter keeps the files it writes for itself: the last-state file "Shader.as" (the settings
// and the last style) and the image palettes' thumbnail caches.
#pragma once

#include <string>

// "Shader.as" beside the module in `moduleFolder`; or, when this user cannot write that folder (a
// system-wide installation) or it lies below /usr (a package's, which not even the superuser writes at
// run time), "Shader.as" in the user's own data folder ("sheenova-shader" under Local Application Data),
// so that each user's settings are kept rather than silently lost.
std::string StateFilePath(const std::string& moduleFolder);
// The same choice with the folder's writability given.
std::string StateFilePath(const std::string& moduleFolder, bool moduleFolderWritable);

// The folder an image palette of `paletteFolder` keeps its thumbnail caches in: that folder itself, or,
// when this user cannot write it (or it lies below /usr), "thumbnails" followed by the folder's whole path in
// the user's own data folder, so that the thumbnails are not made again at every start and two installations
// never show each other's.
std::string ThumbnailCacheFolder(const std::string& paletteFolder);
std::string ThumbnailCacheFolder(const std::string& paletteFolder, bool paletteFolderWritable);
