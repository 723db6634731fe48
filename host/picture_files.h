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

// The formats written, told by the name's extension.
bool WritesFormatOf(const std::string& path);
// "PNG (.png), JPEG (.jpg, .jpeg), TIFF (.tif, .tiff) and BMP (.bmp)".
const char* WrittenFormats();
// PNG and TIFF keep a transparency plane; JPEG and BMP (24 bits) do not.
bool FormatKeepsTransparency(const std::string& path);
// The format's name for messages ("JPEG"), from the extension.
std::string FormatName(const std::string& path);

// Why a file could not be written at `path` (replaced through a temporary file beside it, or in place
// where its folder takes no new name), found by trying: the folder missing, not a folder, no
// permission, read-only, a name too long, `path` a folder or something else that is not a file. With
// `streams`, a pipe or a character device that may be written is fine (text is written to it as a
// stream). Empty when the file can be written.
std::string WhyNotWritable(const std::string& path, bool streams = false);

// True when the image library can read the header of `path` as a picture.
bool PictureReadable(const std::string& libraryFolder, const std::string& path);
// The size the header of the file `path` states; false when it is no file or the image library cannot
// tell (nothing but a plain file is opened, so a pipe never holds the caller).
bool PictureSize(const std::string& libraryFolder, const std::string& path, int& width, int& height);
// The bits a sample the file's header states for PNG and TIFF files (8 or 16, 1 to 4 for small
// palettes and greys); 0 when it cannot be told.
int SampleBits(const std::string& path);
