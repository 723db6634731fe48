#include "host/picture_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "platform/paths.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The loader fails on a missing library, an unreadable file and a picture it cannot hold alike.
bool Load(const std::string& libraryFolder, const std::string& path, IMAGE& colour, IMAGE* mask, int& loaded,
          std::string& error) {
    if (!IsFile(path)) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    try {
        loaded = LoadPictureFile(libraryFolder, path, colour, mask, 0, true);
    } catch (...) {
        loaded = 0;
    }
    if (loaded == 0 || colour.Depth() != 24) {
        error = "cannot read " + path + ": not a picture the image library can read";
        return false;
    }
    return true;
}

}  // namespace

bool ReadPicture(const std::string& libraryFolder, const std::string& path, HostPicture& picture,
                 std::string& error) {
    IMAGE colour, mask;
    int loaded = 0;
    if (!Load(libraryFolder, path, colour, &mask, loaded, error)) return false;
    picture.width = colour.Width();
    picture.height = colour.Height();
    picture.transparency = loaded == 2;
    picture.planes = picture.transparency ? 4 : 3;
    try {
        picture.pixels.assign(std::size_t(picture.RowBytes()) * picture.height, 0);
    } catch (...) {
        error = "not enough memory for " + path;
        return false;
    }
    // Picture rows run from the top, image rows from the bottom; colours red, green, blue.
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* bgr = colour.Pixel(picture.height - 1 - y, 0);
        const uint8_t* alpha = picture.transparency ? mask.Pixel(picture.height - 1 - y, 0) : nullptr;
        uint8_t* out = picture.Pixel(0, y);
        for (int x = 0; x < picture.width; ++x, bgr += 3, out += picture.planes) {
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
            if (alpha) out[3] = alpha[x];
        }
    }
    return true;
}

bool ReadSelection(const std::string& libraryFolder, const std::string& path, HostPicture& picture,
                   std::string& error) {
    IMAGE grey;
    int loaded = 0;
    if (!Load(libraryFolder, path, grey, nullptr, loaded, error)) return false;
    if (grey.Width() != picture.width || grey.Height() != picture.height) {
        error = "the selection " + path + " is not the size of the input";
        return false;
    }
    try {
        picture.selection.assign(std::size_t(picture.width) * picture.height, 0);
    } catch (...) {
        error = "not enough memory for " + path;
        return false;
    }
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* bgr = grey.Pixel(picture.height - 1 - y, 0);
        uint8_t* out = picture.selection.data() + int64_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x, bgr += 3)
            out[x] = static_cast<uint8_t>((bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114 + 500) / 1000);
    }
    return true;
}

bool WritePictureAtomically(const std::string& libraryFolder, const std::string& path,
                            const HostPicture& picture, std::string& error) {
    // The library tells the format by the extension, so the temporary name ends like the final one.
    std::string folder(platform::FolderPart(path));
    if (folder.empty()) folder = path.starts_with('/') ? "/" : ".";
    const std::string temporary = platform::JoinPath(
        folder, ".~" + std::to_string(getpid()) + "." + std::string(platform::FileNamePart(path)));
    bool written = false;
    try {
        IMAGE colour, mask;
        colour.Create(picture.width, picture.height, 24);
        if (picture.transparency) mask.Create(picture.width, picture.height, 8);
        for (int y = 0; y < picture.height; ++y) {
            const uint8_t* in = picture.pixels.data() + int64_t(y) * picture.RowBytes();
            uint8_t* bgr = colour.Pixel(picture.height - 1 - y, 0);
            uint8_t* alpha = picture.transparency ? mask.Pixel(picture.height - 1 - y, 0) : nullptr;
            for (int x = 0; x < picture.width; ++x, in += picture.planes, bgr += 3) {
                bgr[0] = in[2];
                bgr[1] = in[1];
                bgr[2] = in[0];
                if (alpha) alpha[x] = in[picture.planes - 1];
            }
        }
        written = SavePictureFile(libraryFolder, temporary, colour, picture.transparency ? &mask : nullptr, 0,
                                  0) == 1;
    } catch (...) {
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + ": cannot replace the file";
        return false;
    }
    return true;
}
