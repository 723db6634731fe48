#include "host/picture_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "host/row_bands.h"
#include "platform/file_replace.h"
#include "platform/memory_map.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/temporary_files.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The extension after the last dot of the file name, or empty.
std::string Extension(const std::string& path) {
    const std::string_view name = platform::FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
}

bool ExtensionIs(const std::string& path, std::initializer_list<const char*> extensions) {
    const std::string extension = Extension(path);
    for (const char* e : extensions)
        if (strcasecmp(extension.c_str(), e) == 0) return true;
    return false;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the disk holding `file` has less room left than the picture's raw bytes, which no
// written format needs more of: a writer that failed there ran out of room.
bool NoRoomFor(const std::string& file, const HostPicture& picture) {
    struct statvfs vfs;
    const std::string folder(platform::FolderPart(file));
    return statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0 &&
           uint64_t(vfs.f_bavail) * vfs.f_frsize < uint64_t(picture.RowBytes()) * picture.height + 65536;
}

// The loader fails on a missing library, an unreadable file and a picture it cannot hold alike.
bool Load(const std::string& libraryFolder, const std::string& path, IMAGE& colour, IMAGE* mask, int& loaded,
          std::string& error) {
    if (!IsFile(path) || access(path.c_str(), R_OK) != 0) {
        const std::string kind = platform::NonFileKind(path);
        error = "cannot read " + path + ": " +
                (!kind.empty()  ? "it is " + kind + ", not a file"
                 : IsFile(path) ? "no permission to read it"
                                : "no such file");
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

// An image's rows for the threads of ForRowBands: IMAGE::Pixel keeps the last row it was asked for,
// this only reads where row 0 lies. An image left out gives null rows.
class Rows {
  public:
    explicit Rows(IMAGE& image, bool use = true)
        : bottom_(use ? image.Pixel(0, 0) : nullptr), stride_(use ? image.Stride() : 0) {}
    uint8_t* Row(int y) const { return bottom_ ? bottom_ + int64_t(stride_) * y : nullptr; }

  private:
    uint8_t* bottom_;
    int stride_;
};

// A buffer that is overwritten whole right after: zeroed on huge pages where the system gives them, so
// that the zeroing costs a fault every 2 MiB rather than every 4 KiB.
void AssignZeroed(std::vector<uint8_t>& bytes, std::size_t size) {
    bytes.reserve(size);
    platform::AdviseHugePages(bytes.data(), size);
    bytes.assign(size, 0);
}

int64_t PixelCount(const HostPicture& picture) {
    return int64_t(picture.width) * picture.height;
}

// The size in the header of `path`, read by the image library's Info.
bool HeaderSize(const std::string& libraryFolder, const std::string& path, int& width, int& height) {
    const std::string library = platform::JoinPath(libraryFolder.empty() ? "." : libraryFolder, "Rastra.dl");
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool told = false;
    if (auto info = reinterpret_cast<RastraInfoFn>(dlsym(handle, "Rastra_Info"))) {
        RastraImageDesc picture{}, mask{};
        RastraRecord record{};
        record.picture = &picture;
        record.mask = &mask;
        told = info(path.c_str(), &record) == 0 && picture.width > 0 && picture.height > 0;
        width = picture.width;
        height = picture.height;
    }
    dlclose(handle);
    return told;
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
        AssignZeroed(picture.pixels, std::size_t(picture.RowBytes()) * picture.height);
    } catch (...) {
        error = "not enough memory for " + path;
        return false;
    }
    // Picture rows run from the top, image rows from the bottom; colours red, green, blue.
    const Rows bgr(colour), alpha(mask, picture.transparency);
    ForRowBands(picture.height, PixelCount(picture), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* in = bgr.Row(picture.height - 1 - y);
            const uint8_t* a = alpha.Row(picture.height - 1 - y);
            uint8_t* out = picture.Pixel(0, y);
            for (int x = 0; x < picture.width; ++x, in += 3, out += picture.planes) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                if (a) out[3] = a[x];
            }
        }
    });
    return true;
}

bool ReadSelection(const std::string& libraryFolder, const std::string& path, HostPicture& picture,
                   std::string& error) {
    IMAGE grey;
    int loaded = 0;
    if (!Load(libraryFolder, path, grey, nullptr, loaded, error)) return false;
    if (grey.Width() != picture.width || grey.Height() != picture.height) {
        error = "the selection " + path + " is " + std::to_string(grey.Width()) + " x " +
                std::to_string(grey.Height()) + ", not the size of the input (" +
                std::to_string(picture.width) + " x " + std::to_string(picture.height) + ")";
        return false;
    }
    try {
        AssignZeroed(picture.selection, std::size_t(picture.width) * picture.height);
    } catch (...) {
        error = "not enough memory for " + path;
        return false;
    }
    const Rows bgr(grey);
    ForRowBands(picture.height, PixelCount(picture), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* in = bgr.Row(picture.height - 1 - y);
            uint8_t* out = picture.selection.data() + int64_t(y) * picture.width;
            for (int x = 0; x < picture.width; ++x, in += 3)
                out[x] = static_cast<uint8_t>((in[2] * 299 + in[1] * 587 + in[0] * 114 + 500) / 1000);
        }
    });
    return true;
}

bool WritePictureAtomically(const std::string& libraryFolder, const std::string& path,
                            const HostPicture& picture, std::string& error) {
    bool written = false, diskFull = false;
    IMAGE colour, mask;
    try {
        colour.Create(picture.width, picture.height, 24);
        if (picture.transparency) mask.Create(picture.width, picture.height, 8);
        const Rows bgr(colour), alpha(mask, picture.transparency);
        ForRowBands(picture.height, PixelCount(picture), [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const uint8_t* in = picture.Pixel(0, y);
                uint8_t* out = bgr.Row(picture.height - 1 - y);
                uint8_t* a = alpha.Row(picture.height - 1 - y);
                for (int x = 0; x < picture.width; ++x, in += picture.planes, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    if (a) a[x] = in[picture.planes - 1];
                }
            }
        });
        // The library tells the format by the extension, so the temporary name ends like the final one.
        const std::string suffix = "." + Extension(path);
        written = platform::ReplaceFileWith(
            path,
            [&](const std::string& temporary) {
                if (SavePictureFile(libraryFolder, temporary, colour, picture.transparency ? &mask : nullptr,
                                    0, 0) == 1)
                    return true;
                // Told now: the library removes what it could not finish, which frees the space again.
                diskFull = NoRoomFor(temporary, picture);
                return false;
            },
            {.tempSuffix = suffix});
    } catch (...) {
        written = false;
    }
    if (!written) {
        const int reason = errno;
        std::string why = WhyNotWritable(path);
        if (why.empty())
            why = diskFull                 ? "the disk is full"
                  : reason == EISDIR       ? "it is not a file"
                  : reason == ENAMETOOLONG ? std::string(std::strerror(reason))
                                           : "the image library could not write it";
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

bool WritesFormatOf(const std::string& path) {
    return ExtensionIs(path, {"png", "jpg", "jpeg", "tif", "tiff", "bmp"});
}

const char* WrittenFormats() {
    return "PNG (.png), JPEG (.jpg, .jpeg), TIFF (.tif, .tiff) and BMP (.bmp)";
}

bool FormatKeepsTransparency(const std::string& path) {
    return ExtensionIs(path, {"png", "tif", "tiff"});
}

std::string FormatName(const std::string& path) {
    if (ExtensionIs(path, {"png"})) return "PNG";
    if (ExtensionIs(path, {"jpg", "jpeg"})) return "JPEG";
    if (ExtensionIs(path, {"tif", "tiff"})) return "TIFF";
    if (ExtensionIs(path, {"bmp"})) return "BMP";
    return Extension(path);
}

std::string WhyNotWritable(const std::string& path, bool streams) {
    if (path.empty()) return "no file name";
    if (path.back() == '/' || IsFolder(path)) return "it is a folder";
    // A pipe or a terminal takes text as a stream; nothing else but a file is ever replaced.
    if (const std::string kind = platform::NonFileKind(path); !kind.empty()) {
        struct stat st;
        const bool stream = stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
        if (!streams || !stream) return "it is " + kind + ", not a file";
        return access(path.c_str(), W_OK) == 0 ? "" : "no permission to write to it";
    }
    std::string target;
    // A circle of links is told as it is; a path that cannot be looked up is told by its folder below.
    if (!platform::ResolveFileLinks(path, target)) {
        if (errno == ELOOP) return std::strerror(errno);
        target = path;
    }
    std::string folder(platform::FolderPart(target));
    if (folder.empty()) folder = target.starts_with('/') ? "/" : ".";
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        const int reason = errno;
        if (reason == ENOENT) return "the folder " + folder + " does not exist";
        if (reason == ENOTDIR) return folder + " is not a folder";
        if (reason == EACCES) return "no permission to reach the folder " + folder;
        return folder + ": " + std::strerror(reason);
    }
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t nameBytes = platform::FileNamePart(target).size();
    if (nameMax > 0 && nameBytes > std::size_t(nameMax))
        return "the name is " + std::to_string(nameBytes) + " bytes long, the folder takes at most " +
               std::to_string(nameMax);
    // The file's own will first: a read-only file is kept, by the superuser too.
    if (stat(target.c_str(), &st) == 0) {
        if ((st.st_mode & 0222) == 0) return "the file is read-only";
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return "no permission to write it";
    }
    // Tried for real, so that permissions, read-only disks and everything else are told as they are.
    const std::string probe = platform::JoinPath(folder, ".~" + std::to_string(getpid()) + ".probe");
    // A program stopped right now leaves no probe behind.
    const platform::RemovedOnInterrupt held(probe);
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        const int reason = errno;
        // A writable file in a folder that takes no new name is written in place.
        if ((reason == EACCES || reason == EPERM) && access(target.c_str(), F_OK) == 0) return "";
        if (reason == EACCES || reason == EPERM) return "no permission to write in the folder " + folder;
        if (reason == EROFS) return "the folder " + folder + " is on a read-only disk";
        if (reason == ENOSPC || reason == EDQUOT) return "the disk is full";
        return std::string(std::strerror(reason));
    }
    close(fd);
    unlink(probe.c_str());
    return "";
}

bool PictureReadable(const std::string& libraryFolder, const std::string& path) {
    int width = 0, height = 0;
    return HeaderSize(libraryFolder, path, width, height);
}

bool PictureSize(const std::string& libraryFolder, const std::string& path, int& width, int& height) {
    return IsFile(path) && HeaderSize(libraryFolder, path, width, height);
}

int SampleBits(const std::string& path) {
    // Only a regular file is looked at: a pipe given as the input must not hold the run here.
    std::FILE* file = platform::OpenRegularStream(path);
    if (!file) return 0;
    unsigned char head[32] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    const auto readAt = [&](long offset, unsigned char* bytes, std::size_t size) {
        return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
    };
    const int bits = [&]() -> int {
        if (got < 8) return 0;
        static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (std::memcmp(head, png, 8) == 0)
            return got > 24 && std::memcmp(head + 12, "IHDR", 4) == 0 ? head[24] : 0;
        // Classic TIFF: the first directory's BitsPerSample (tag 258), the first sample's value.
        const bool little = head[0] == 'I' && head[1] == 'I', big = head[0] == 'M' && head[1] == 'M';
        if (!little && !big) return 0;
        auto u16 = [&](const unsigned char* p) { return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; };
        auto u32 = [&](const unsigned char* p) {
            return little
                       ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                       : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        };
        if (u16(head + 2) != 42) return 0;
        unsigned char bytes[12];
        long at = long(u32(head + 4));
        if (!readAt(at, bytes, 2)) return 0;
        const int entries = u16(bytes);
        at += 2;
        for (int i = 0; i < entries && readAt(at, bytes, 12); ++i, at += 12) {
            if (u16(bytes) != 258) continue;
            const uint32_t count = u32(bytes + 4);
            if (count <= 2) return u16(bytes + 8);  // the values lie in the entry itself
            return readAt(long(u32(bytes + 8)), bytes, 2) ? u16(bytes) : 0;
        }
        return 1;  // no BitsPerSample: one bit a sample
    }();
    std::fclose(file);
    return bits;
}
