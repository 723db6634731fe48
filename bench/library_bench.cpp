// Loading and saving a style file and the whole last-state file, per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "library/settings.h"
#include "library/style_file.h"

namespace {

// Makes the folder once, on first use, and returns a copy of its path on each call.
std::string Folder() {
    static const std::string folder = [] {
        std::string f = std::filesystem::temp_directory_path() / "sheenova_library_bench";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

void LoadStyle(benchmark::State& state) {
    const std::string path = Folder() + "/Gold.as";
    // The file is written before timing starts, so each iteration loads the same existing file.
    SaveStyleFile(path, DefaultStyleParameters());
    StyleParameters style = DefaultStyleParameters();
    StyleFileClient client;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadStyleFile(path, style, path + ".settings", client));
}

void SaveStyle(benchmark::State& state) {
    const std::string path = Folder() + "/Saved.as";
    StyleParameters style = DefaultStyleParameters();
    for (auto _ : state) {
        style.Height = (style.Height + 1) % 100;  // a real change every time
        benchmark::DoNotOptimize(SaveStyleFile(path, style));
    }
}

void SettingsRoundTrip(benchmark::State& state, bool write) {
    const std::string path = Folder() + "/Shader.as";
    StyleParameters style = DefaultStyleParameters();
    EditorSettings settings;
    // Written once before the loop, so the read case has a file to parse.
    WriteSettings(path, style, settings);
    StyleFileClient client;
    for (auto _ : state) {
        if (write) {
            // PosX cycles through 0..999, so each write stores a different value.
            settings.PosX = (settings.PosX + 1) % 1000;
            benchmark::DoNotOptimize(WriteSettings(path, style, settings));
        } else {
            // One read iteration times both ReadSettings and LoadStyleFile on the same file.
            ReadSettings(path, "/pictures", style, settings);
            benchmark::DoNotOptimize(LoadStyleFile(path, style, path, client));
        }
    }
}

}  // namespace

// Each case uses its own file name in the shared folder, except the two SettingsRoundTrip cases,
// which share Shader.as.
BENCHMARK(LoadStyle)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveStyle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SettingsRoundTrip, read, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SettingsRoundTrip, write, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
