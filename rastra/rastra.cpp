// The library's four entry points: the format is told by the first bytes when reading and by the
// extension when writing. Nothing but these four leaves the library, and no exception crosses them.
#include <strings.h>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "rastra/formats.h"

// Gives the four entry points C linkage and default visibility so a loader can find them by name
// with dlsym; everything in the anonymous namespace stays internal.
#define RASTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace rastra;

// These values are what Rastra_Type returns, so callers rely on them: bmp 1, png 2, jpeg 3, tiff
// 4, and 0 when nothing matches.
enum Format { kUnknown = 0, kBmp = 1, kPng = 2, kJpeg = 3, kTiff = 4 };

// Reads at most eight bytes and tests each signature only when enough bytes arrived. A null path,
// a file that cannot be opened, or an empty file all give kUnknown.
int Sniff(const char* path) {
    if (!path) return kUnknown;
    File file(platform::OpenRegularStream(path));
    if (!file) return kUnknown;
    unsigned char b[8] = {};
    const size_t n = std::fread(b, 1, sizeof b, file.get());
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(b, png, 8) == 0) return kPng;
    // A JPEG starts with the start-of-image marker FF D8, followed by the FF of the next marker.
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return kJpeg;
    // Classic TIFF (42) and BigTIFF (43), both byte orders.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)))) {
        return kTiff;
    }
    // The two-byte BMP tag is the weakest signature, so it is tested last.
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return kBmp;
    return kUnknown;
}

// Chooses the reader by content, not by name. A file no reader claims keeps kUnknownFormat. A
// reader's kInfoOnly is reported to the caller as kOk.
int ReadAny(const char* path, RastraRecord* record, bool infoOnly) {
    // A record without a picture descriptor is refused before the file is opened.
    if (!path || !record || !record->picture) return kBadArgument;
    Target target(record, infoOnly);
    int code = kUnknownFormat;
    switch (Sniff(path)) {
        case kBmp:
            code = ReadBmp(path, target);
            break;
        case kPng:
            code = ReadPng(path, target);
            break;
        case kJpeg:
            code = ReadJpeg(path, target);
            break;
        case kTiff:
            code = ReadTiff(path, target);
            break;
        default:
            break;
    }
    return code == kInfoOnly ? kOk : code;
}

// Takes the text after the last dot of the last path component, compared without regard to case.
// "a.b.PNG" gives kPng. "x.png/out" gives kUnknown, because the dot search starts at the last
// slash.
int FormatOfName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash : path, '.');
    if (!dot) return kUnknown;
    const char* ext = dot + 1;
    if (strcasecmp(ext, "png") == 0) return kPng;
    if (strcasecmp(ext, "jpg") == 0 || strcasecmp(ext, "jpeg") == 0) return kJpeg;
    if (strcasecmp(ext, "tif") == 0 || strcasecmp(ext, "tiff") == 0) return kTiff;
    if (strcasecmp(ext, "bmp") == 0) return kBmp;
    return kUnknown;
}

// The format comes from the name before anything is opened or written, so an unknown extension
// leaves no file behind. An error from opening the Source is returned unchanged.
int WriteAny(const char* path, RastraRecord* record) {
    if (!path || !record) return kBadArgument;
    const int format = FormatOfName(path);
    if (format == kUnknown) return kUnknownFormat;
    Source source;
    if (int code = source.Open(record); code != kOk) return code;
    // A quality of 0 means 90; the result is then clamped to 1..100, so -5 becomes 1 and 500
    // becomes 100. Only the JPEG writer uses it.
    int quality = record->quality == 0 ? 90 : record->quality;
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    int code = kUnknownFormat;
    switch (format) {
        case kBmp:
            code = WriteBmp(path, source);
            break;
        case kPng:
            code = WritePng(path, source);
            break;
        case kJpeg:
            code = WriteJpeg(path, source, quality);
            break;
        case kTiff:
            code = WriteTiff(path, source);
            break;
    }
    // A half-written file is of no use to anyone; a file that could not even be opened is not ours.
    if (code != kOk && code != kOpenFailed) std::remove(path);
    return code;
}

}  // namespace

// Any exception while sniffing is reported the same way as an unreadable file: as kUnknown.
RASTRA_EXPORT int Rastra_Type(const char* path) {
    try {
        return Sniff(path);
    } catch (...) {
        return kUnknown;
    }
}

RASTRA_EXPORT int Rastra_Info(const char* path, RastraRecord* record) {
    try {
        return ReadAny(path, record, true);
    } catch (...) {
        return kNoMemory;
    }
}

RASTRA_EXPORT int Rastra_Read(const char* path, RastraRecord* record) {
    try {
        return ReadAny(path, record, false);
    } catch (...) {
        return kNoMemory;
    }
}

RASTRA_EXPORT int Rastra_Write(const char* path, RastraRecord* record) {
    try {
        return WriteAny(path, record);
    } catch (...) {
        return kNoMemory;
    }
}
