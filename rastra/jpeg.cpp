// JPEG files through libjpeg: grey, colour and CMYK/YCCK are read (CMYK turned into RGB); written as
// grey or colour at the caller's quality. Messages never reach stderr; a truncated or garbled file fails.
// jpeglib.h needs FILE and size_t declared before it, and jerror.h needs jpeglib.h.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include "platform/regular_file.h"
#include "rastra/formats.h"

namespace rastra {
namespace {

// More scans than any real progressive file has: stops files built to keep the decoder busy.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are silent, except those that say the data ran out or broke off: those fail the read.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        OnError(cinfo);
    }
}

void Silence(ErrorManager& err) {
    jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = [](j_common_ptr) {};
}

// Buffers live in the caller's frame so that a jump out of libjpeg leaves nothing behind.
struct Buffers {
    std::vector<uint8_t> in, out;
    jpeg_progress_mgr progress{};
};

// `cinfo` starts zeroed, so that destroying it is safe however far this got.
int Decode(jpeg_decompress_struct& cinfo, ErrorManager& err, FILE* file, Target& target, Buffers& buffers) {
    if (setjmp(err.jump)) return kBadFile;
    jpeg_create_decompress(&cinfo);
    buffers.progress.progress_monitor = OnProgress;
    cinfo.progress = &buffers.progress;
    jpeg_stdio_src(&cinfo, file);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return kBadFile;

    Shape shape;
    shape.width = static_cast<int>(cinfo.image_width);
    shape.height = static_cast<int>(cinfo.image_height);
    if (int code = CheckSize(cinfo.image_width, cinfo.image_height); code != kOk) return code;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        shape.layout = Layout::Grey;
    } else {
        // Colour is decoded as blue, green, red straight into the store.
        cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
        shape.layout = Layout::Rgb;
    }
    if (int code = target.Begin(shape); code != kOk) return code;

    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    if (cinfo.output_width != uint32_t(shape.width) || cinfo.output_height != uint32_t(shape.height) ||
        components != (cmyk ? 4 : Channels(shape.layout))) {
        return kUnsupported;
    }
    if (!Grow(buffers.in, uint64_t(shape.width) * components) ||
        !Grow(buffers.out, uint64_t(shape.width) * 3))
        return kNoMemory;
    // Files with an Adobe marker (the usual writers of CMYK) store the inks inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        if (!cmyk && shape.layout == Layout::Rgb) {
            JSAMPROW direct = target.ColourRow(y);
            if (!direct || jpeg_read_scanlines(&cinfo, &direct, 1) != 1) return kBadFile;
            continue;
        }
        JSAMPROW row = buffers.in.data();
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return kBadFile;
        if (!cmyk) {
            target.PutRow(y, row);
            continue;
        }
        for (int x = 0; x < shape.width; ++x) {
            const uint8_t* p = row + x * 4;
            const int k = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                const int ink = inverted ? p[c] : 255 - p[c];
                buffers.out[x * 3 + c] = static_cast<uint8_t>(ink * k / 255);
            }
        }
        target.PutRow(y, buffers.out.data());
    }
    jpeg_finish_decompress(&cinfo);
    return kOk;
}

int Encode(jpeg_compress_struct& cinfo, ErrorManager& err, FILE* file, const Source& source, int quality,
           std::vector<uint8_t>& row) {
    if (setjmp(err.jump)) return kWriteFailed;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    const Layout layout = source.Choose(false, false);
    cinfo.image_width = JDIMENSION(source.Width());
    cinfo.image_height = JDIMENSION(source.Height());
    cinfo.input_components = Channels(layout);
    // A 24-bit picture is handed over row by row from the store as blue, green, red.
    const bool direct = layout == Layout::Rgb && source.Depth() == 24;
    cinfo.in_color_space = layout == Layout::Grey ? JCS_GRAYSCALE : direct ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;  // 100 dots per inch
    cinfo.X_density = cinfo.Y_density = 100;
    if (!Grow(row, uint64_t(source.Width()) * Channels(layout))) return kNoMemory;
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < source.Height(); ++y) {
        JSAMPROW p = row.data();
        if (direct)
            p = const_cast<uint8_t*>(source.StoreRow(source.Height() - 1 - y));
        else
            source.GetRow(y, layout, row.data());
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    return kOk;
}

}  // namespace

int ReadJpeg(const char* path, Target& target) {
    File file(platform::OpenRegularStream(path));
    if (!file) return kOpenFailed;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    Silence(err);
    cinfo.err = &err.base;
    Buffers buffers;
    const int code = Decode(cinfo, err, file.get(), target, buffers);
    jpeg_destroy_decompress(&cinfo);
    return code;
}

int WriteJpeg(const char* path, const Source& source, int quality) {
    File file(std::fopen(path, "wb"));
    if (!file) return kOpenFailed;
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    Silence(err);
    cinfo.err = &err.base;
    std::vector<uint8_t> row;
    int code = Encode(cinfo, err, file.get(), source, quality, row);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(file.release()) != 0 && code == kOk) code = kWriteFailed;
    return code;
}

}  // namespace rastra
