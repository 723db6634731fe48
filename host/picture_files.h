// Pictures between files and the host: read through the image-file library (RGB, or RGBA when the file
// carries transparency) and written back in the same mode, atomically.
#pragma once

#include <string>

#include "host/host_picture.h"

// `libraryFolder` is where Rastra.dl lies. Each returns false with a one-line reason.
bool ReadPicture(const std::string& libraryFolder, const std::string& path, HostPicture& picture,
                 std::string& error);
// A grey picture of the same size becomes the picture's selection (colour pictures by their luma).
bool ReadSelection(const std::string& libraryFolder, const std::string& path, HostPicture& picture,
                   std::string& error);
// Writes to a temporary file beside `path` and renames it into place, so `path` is never half-written.
bool WritePictureAtomically(const std::string& libraryFolder, const std::string& path,
                            const HostPicture& picture, std::string& error);
