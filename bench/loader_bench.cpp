// Reading and writing a 16-megapixel PNG and JPEG through the image loader, beside decoding and
// encoding the same files with libpng and libjpeg directly: the loader's overhead on top of the codecs.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "engine/rastra_loader.h"
#include "platform/thread_count.h"

namespace {

// Created once on first use; the returned reference stays valid for the program's life.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = std::filesystem::temp_directory_path() / "sheenova_loader_bench";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// The module folder holding Rastra.dl: this program lies beside it.
std::string ModuleFolder() {
    // Resolving /proc/self/exe follows the link to this executable's real path; its parent is the
    // folder passed to every loader call.
    return std::filesystem::canonical("/proc/self/exe").parent_path();
}

// A 4000 x 4000 picture with smooth gradients and some texture, written once per format.
const std::string& Input(const char* extension) {
    // Maps an extension to its written file. operator[] inserts an empty path the first time,
    // which is the cue to write the file, so each format is encoded once and later calls return
    // the cached path.
    static std::map<std::string, std::string> made;
    std::string& path = made[extension];
    if (path.empty()) {
        IMAGE picture;
        // 16 megapixels, with the same pattern for every format.
        HalfCoveredObject::MakePattern(picture, 4000, 4000);
        path = Folder() + "/input." + extension;
        SavePictureFile(ModuleFolder(), path, picture, nullptr, 0, 90);
    }
    return path;
}

// The same kind of picture with a round mask, as a PNG with alpha.
const std::string& MaskedPngInput() {
    // A 4000 × 4000 disk picture with its coverage mask, written once; the lambda runs only on the
    // first call.
    static const std::string path = [] {
        HalfCoveredObject object(16);
        const std::string p = Folder() + "/masked.png";
        SavePictureFile(ModuleFolder(), p, object.picture, &object.mask, 0, 0);
        return p;
    }();
    return path;
}

// PNG files read through the loader on the given number of threads, with and without alpha.
void LoaderReadPngThreads(benchmark::State& state, bool masked) {
    const std::string& path = masked ? MaskedPngInput() : Input("png");
    // The loader's thread count comes from this environment variable. It is set to 1 or 2 from the
    // argument and removed afterwards, so later cases run with the default.
    setenv(platform::kThreadsVariable, std::to_string(state.range(0)).c_str(), 1);
    for (auto _ : state) {
        // Fresh images are made on each iteration, so allocating the decoded picture is timed too.
        IMAGE picture, mask;
        benchmark::DoNotOptimize(
            LoadPictureFile(ModuleFolder(), path, picture, masked ? &mask : nullptr, 0, true));
    }
    unsetenv(platform::kThreadsVariable);
}

void LoaderRead(benchmark::State& state, const char* extension) {
    const std::string& path = Input(extension);
    for (auto _ : state) {
        IMAGE picture;
        benchmark::DoNotOptimize(LoadPictureFile(ModuleFolder(), path, picture, nullptr, 0, true));
    }
}

void DirectReadPng(benchmark::State& state) {
    const std::string& path = Input("png");
    for (auto _ : state) {
        // The simplified libpng API needs version set. begin_read fills in width and height, and
        // setting format afterwards asks for three-byte BGR output.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, path.c_str());
        image.format = PNG_FORMAT_BGR;
        // PNG_IMAGE_SIZE uses the format and size now held in image, so it must follow the format
        // line.
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        // A negative stride makes libpng store the top row last, giving the same bottom-up row
        // order the picture uses here.
        png_image_finish_read(&image, nullptr, pixels.data(), -int(PNG_IMAGE_ROW_STRIDE(image)), nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void DirectReadJpeg(benchmark::State& state) {
    const std::string& path = Input("jpg");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        // JCS_EXT_BGR is a libjpeg-turbo extension; with three bytes per pixel it fixes the stride
        // at width × 3.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const std::size_t stride = std::size_t(cinfo.output_width) * 3;
        std::vector<unsigned char> pixels(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Rows fill from the end of the buffer: for a height of 4000, scanline 0 lands in row
            // 3999 and scanline 3999 in row 0.
            JSAMPROW row = pixels.data() + (cinfo.output_height - 1 - cinfo.output_scanline) * stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // Finish and destroy come before fclose, since the source manager reads from f.
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void LoaderWrite(benchmark::State& state, const char* extension) {
    IMAGE picture;
    // The pattern is built once outside the loop, so only encoding and writing are timed.
    HalfCoveredObject::MakePattern(picture, 4000, 4000);
    const std::string path = Folder() + "/output." + extension;
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePictureFile(ModuleFolder(), path, picture, nullptr, 0, 90));
}

// PNG files written through the loader on the given number of threads, with and without alpha; the
// file's size is reported beside the time.
void LoaderWritePngThreads(benchmark::State& state, bool masked) {
    HalfCoveredObject object(16);
    const std::string path = Folder() + "/written.png";
    setenv(platform::kThreadsVariable, std::to_string(state.range(0)).c_str(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SavePictureFile(ModuleFolder(), path, object.picture, masked ? &object.mask : nullptr, 0, 0));
    unsetenv(platform::kThreadsVariable);
    // The size is taken after the loop, so it is that of the last file written; all iterations
    // write the same data.
    state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}

void DirectWritePng(benchmark::State& state) {
    IMAGE picture;
    HalfCoveredObject::MakePattern(picture, 4000, 4000);
    const std::string path = Folder() + "/direct.png";
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // 4000 matches the pattern's size; the picture's own Width and Height are not consulted.
        image.width = 4000;
        image.height = 4000;
        image.format = PNG_FORMAT_BGR;
        // The picture is stored bottom-up: a negative stride walks it from the top row.
        png_image_write_to_file(&image, path.c_str(), 0, picture.Pixel(0, 0), -picture.Stride(), nullptr);
    }
}

void DirectWriteJpeg(benchmark::State& state) {
    IMAGE picture;
    HalfCoveredObject::MakePattern(picture, 4000, 4000);
    const std::string path = Folder() + "/direct.jpg";
    for (auto _ : state) {
        // Every iteration reopens the file with "wb", which truncates the previous output.
        FILE* f = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, f);
        cinfo.image_width = 4000;
        cinfo.image_height = 4000;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // Scanlines go out top first, taking picture rows from the last in memory downward:
            // scanline 0 reads row 3999.
            JSAMPROW row = picture.Pixel(4000 - 1 - int(cinfo.next_scanline), 0);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
    }
}

}  // namespace

// Each loader case is registered next to its direct-codec counterpart, so the results print side
// by side; the thread cases run with 1 and 2 threads.
BENCHMARK_CAPTURE(LoaderRead, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoaderReadPngThreads, rgb, false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoaderReadPngThreads, rgba, true)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DirectReadPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoaderRead, jpeg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectReadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoaderWrite, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoaderWritePngThreads, rgb, false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoaderWritePngThreads, rgba, true)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DirectWritePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoaderWrite, jpeg, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectWriteJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
