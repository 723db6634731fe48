// TIFF files through libtiff, first page only. Strip-organised grey, grey+alpha, RGB and RGBA of 8 or
// 16 bits and palette pictures of 1 to 8 bits are read row by row; every other layout libtiff knows
// (tiles, separate planes, CMYK, YCbCr, bilevel) goes through its RGBA reader. Written LZW-compressed
// as grey, grey+alpha, palette, RGB or RGBA; libtiff's messages are silenced.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "platform/regular_file.h"
#include "rastra/formats.h"

namespace rastra {
namespace {

// Returning 1 marks each message handled, so nothing is printed.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: nothing reaches the process-wide handlers
}

// Closes the file on every return path of the reader and writer.
struct Tiff {
    TIFF* tif;
    ~Tiff() {
        if (tif) TIFFClose(tif);
    }
};

TIFF* Open(const char* path, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // No single allocation by libtiff may exceed 1 GiB (2^30 bytes).
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);
    TIFF* tif = nullptr;
    if (mode[0] == 'r') {
        // Only a regular file is read: a pipe or a device could hold the reader for good.
        const int fd = platform::OpenRegularFile(path);
        if (fd >= 0) {
            tif = TIFFFdOpenExt(fd, path, mode, options);
            // The descriptor is closed here when libtiff could not open on it.
            if (!tif) close(fd);
        }
    } else {
        tif = TIFFOpenExt(path, mode, options);
    }
    TIFFOpenOptionsFree(options);
    return tif;
}

uint8_t To8(uint32_t v, int bits) {
    // Rounds 16-bit values to 8 bits; for example, 32896 gives 128 and 65535 gives 255.
    return static_cast<uint8_t>(bits == 16 ? (v + 128) / 257 : v);
}

// Colour channels of premultiplied pixels back to plain colour.
void Unpremultiply(uint8_t* colour, int count, uint8_t alpha) {
    for (int i = 0; i < count; ++i)
        colour[i] = alpha ? static_cast<uint8_t>(std::min(255, (colour[i] * 255 + alpha / 2) / alpha)) : 0;
}

// The palette of a palette picture. Some writers store 8-bit values in the 16-bit colour map.
bool ReadColorMap(TIFF* tif, int bits, Shape& shape) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    // One entry for each index the bit depth allows, at most 256 since bits is at most 8.
    const int count = 1 << bits;
    bool eightBit = true;
    // If every value is below 256 the map holds 8-bit values; otherwise the high byte of each is
    // kept, so 0xFFFF gives 255.
    for (int i = 0; i < count; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < count; ++i) {
        // Entries are stored in BGR order with the fourth byte left as set.
        shape.palette[i * 4 + 0] = static_cast<uint8_t>(blue[i] >> shift);
        shape.palette[i * 4 + 1] = static_cast<uint8_t>(green[i] >> shift);
        shape.palette[i * 4 + 2] = static_cast<uint8_t>(red[i] >> shift);
    }
    return true;
}

// Row by row, for strip-organised files whose samples are 8 or 16 bits (1 to 8 for palettes).
int ReadRows(TIFF* tif, Target& target, const Shape& shape, int bits, int samples, uint16_t photometric,
             bool associated) {
    const int64_t width = shape.width;
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    // A line must hold every sample; for example, width 10 with 3 samples of 16 bits needs 60
    // bytes.
    if (lineSize < (width * samples * bits + 7) / 8) return kBadFile;
    std::vector<uint8_t> line, out;
    // `out` has room for 4 channels a pixel, the widest layout.
    if (!Grow(line, uint64_t(lineSize)) || !Grow(out, uint64_t(width) * 4)) return kNoMemory;
    const int channels = Channels(shape.layout);
    const bool alpha = HasAlpha(shape.layout);
    for (int y = 0; y < shape.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0) return kBadFile;
        if (shape.layout == Layout::Index) {
            const int perByte = 8 / bits;
            for (int64_t x = 0; x < width; ++x) {
                // The first pixel sits in the high bits; for example, at 2 bits, x = 5 reads byte
                // 1 shifted right by 4.
                const int shift = 8 - bits * int(x % perByte + 1);
                out[x] = static_cast<uint8_t>((line[x / perByte] >> shift) & ((1 << bits) - 1));
            }
        } else {
            for (int64_t i = 0; i < width * samples; ++i) {
                uint32_t v = line[i];
                if (bits == 16) {
                    uint16_t w;
                    // Copying avoids an unaligned 16-bit read.
                    std::memcpy(&w, line.data() + i * 2, 2);
                    v = w;
                }
                // On this path samples equal channels, so `out` is already in layout order.
                out[i] = To8(v, bits);
            }
            for (int64_t x = 0; x < width; ++x) {
                uint8_t* p = out.data() + x * channels;
                // Min-is-white files store 0 as white, so grey is inverted.
                if (photometric == PHOTOMETRIC_MINISWHITE) p[0] = static_cast<uint8_t>(255 - p[0]);
                if (alpha && associated) Unpremultiply(p, channels - 1, p[channels - 1]);
            }
        }
        target.PutRow(y, out.data());
    }
    return kOk;
}

// Through libtiff's RGBA reader, which gives premultiplied colour.
int ReadRgba(TIFF* tif, Target& target, const Shape& shape) {
    std::vector<uint32_t> raster;
    try {
        raster.resize(uint64_t(shape.width) * uint64_t(shape.height));
    } catch (...) {
        return kNoMemory;
    }
    // Top-left orientation makes raster row y file row y; the final 1 stops at the first error.
    if (!TIFFReadRGBAImageOriented(tif, uint32_t(shape.width), uint32_t(shape.height), raster.data(),
                                   ORIENTATION_TOPLEFT, 1)) {
        return kBadFile;
    }
    std::vector<uint8_t> out;
    if (!Grow(out, uint64_t(shape.width) * 4)) return kNoMemory;
    const int channels = Channels(shape.layout);
    const bool grey = shape.layout == Layout::Grey || shape.layout == Layout::GreyAlpha;
    for (int y = 0; y < shape.height; ++y) {
        const uint32_t* in = raster.data() + uint64_t(shape.width) * y;
        for (int x = 0; x < shape.width; ++x) {
            uint8_t* p = out.data() + x * channels;
            const uint8_t rgb[3] = {uint8_t(TIFFGetR(in[x])), uint8_t(TIFFGetG(in[x])),
                                    uint8_t(TIFFGetB(in[x]))};
            // Grey layouts keep only the red byte of each pixel.
            std::memcpy(p, rgb, grey ? 1 : 3);
            if (HasAlpha(shape.layout)) {
                p[channels - 1] = static_cast<uint8_t>(TIFFGetA(in[x]));
                // The RGBA reader's colour is premultiplied, so it is undone before the row goes
                // out.
                Unpremultiply(p, channels - 1, p[channels - 1]);
            }
        }
        target.PutRow(y, out.data());
    }
    return kOk;
}

}  // namespace

int ReadTiff(const char* path, Target& target) {
    Tiff file{Open(path, "r")};
    TIFF* tif = file.tif;
    if (!tif) return kBadFile;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t photometric = 0, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return kBadFile;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // Sizes are checked before they are narrowed to int.
    if (int code = CheckSize(width, height); code != kOk) return code;

    Shape shape;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    // Only the first extra sample is used, as alpha.
    const bool alpha = extraCount >= 1;
    const bool associated = alpha && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool wide = bits == 8 || bits == 16;
    // The direct path needs strips of unsigned samples, interleaved unless single-sample, with at
    // most one extra sample.
    const bool rows = !TIFFIsTiled(tif) && format == SAMPLEFORMAT_UINT &&
                      (planar == PLANARCONFIG_CONTIG || samples == 1) && extraCount <= 1;
    bool direct = false;
    if (rows && photometric == PHOTOMETRIC_PALETTE && samples == 1 &&
        (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
        if (!ReadColorMap(tif, bits, shape)) return kBadFile;
        shape.layout = Layout::Index;
        direct = true;
    } else if (grey) {
        shape.layout = alpha ? Layout::GreyAlpha : Layout::Grey;
        // Direct grey needs exactly one grey sample plus the extra one, if any.
        direct = rows && wide && samples == 1 + extraCount;
    } else {
        shape.layout = alpha ? Layout::Rgba : Layout::Rgb;
        direct = rows && wide && photometric == PHOTOMETRIC_RGB && samples == 3 + extraCount;
    }
    char message[1024];
    // Anything off the direct path must be accepted by libtiff's RGBA reader, or the file is
    // unsupported.
    if (!direct && !TIFFRGBAImageOK(tif, message)) return kUnsupported;

    // Begin's kInfoOnly is returned as well, before any pixels are read.
    if (int code = target.Begin(shape); code != kOk) return code;
    return direct ? ReadRows(tif, target, shape, bits, samples, photometric, associated)
                  : ReadRgba(tif, target, shape);
}

int WriteTiff(const char* path, const Source& source) {
    // TIFF takes both palettes and alpha, so the source's own layout decides.
    const Layout layout = source.Choose(true, true);
    Tiff file{Open(path, "w")};
    TIFF* tif = file.tif;
    if (!tif) return kOpenFailed;
    const int channels = Channels(layout);
    uint16_t photometric = PHOTOMETRIC_RGB;
    if (layout == Layout::Index) photometric = PHOTOMETRIC_PALETTE;
    if (layout == Layout::Grey || layout == Layout::GreyAlpha) photometric = PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(source.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(source.Height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Passing 0 lets libtiff choose the strip height.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 100.0);  // 100 dpi
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 100.0);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (HasAlpha(layout)) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        // Alpha is marked unassociated, matching the plain colour GetRow gives.
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (layout == Layout::Index) {
        uint16_t red[256], green[256], blue[256];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = source.Palette().data() + i * 4;
            // Palette entries are BGRx and widened to 16 bits by 257; for example, 128 becomes
            // 32896.
            blue[i] = static_cast<uint16_t>(e[0] * 257);
            green[i] = static_cast<uint16_t>(e[1] * 257);
            red[i] = static_cast<uint16_t>(e[2] * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
    }
    std::vector<uint8_t> row;
    if (!Grow(row, uint64_t(source.Width()) * channels)) return kNoMemory;
    for (int y = 0; y < source.Height(); ++y) {
        source.GetRow(y, layout, row.data());
        // Rows are written in order from the top, as libtiff needs for compressed strips.
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return kWriteFailed;
    }
    // Flushing writes out the last strip and the directory, and its failure is reported.
    return TIFFFlush(tif) ? kOk : kWriteFailed;
}

}  // namespace rastra
