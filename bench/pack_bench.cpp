// Backing up and restoring 50 styles that use 20 pictures of 2 MB each, against copying the same files
// with a plain recursive copy (what `cp -r` does).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "library/pack_backup.h"
#include "library/pack_restore.h"

namespace fs = std::filesystem;

namespace {

// Builds a throw-away library once: 20 random pictures, 50 style files that each name one of them,
// and the palette lists that Backup reads.
struct Library {
    std::string root = fs::temp_directory_path() / "sheenova_pack_bench";
    std::string style = root + "/Style", texture = root + "/Texture", foreground = root + "/Foreground";
    PaletteList styles, textures, environments;

    Library() {
        // Clears anything a previous run left, including packs and restored or copied trees.
        fs::remove_all(root);
        for (const std::string& f : {style, texture, foreground})
            fs::create_directories(f);
        // A fixed seed makes the file contents identical from run to run.
        std::mt19937 random(7);
        // 2 << 20 is 2,097,152 bytes; the buffer is refilled for each picture, so the 20 files
        // differ.
        std::string picture(2 << 20, '\0');
        for (int i = 0; i < 20; ++i) {
            for (char& c : picture)
                c = static_cast<char>(random());
            std::ofstream(texture + "/Picture" + std::to_string(i) + ".png", std::ios::binary) << picture;
        }
        std::vector<std::string> paths;
        for (int i = 0; i < 50; ++i) {
            const std::string path = style + "/Style" + std::to_string(i) + ".as";
            // Style i names Picture(i % 20): pictures 0–9 are used by three styles each and
            // pictures 10–19 by two.
            std::ofstream(path, std::ios::binary) << "[MODEL]\r\nHeight=50\r\n[TEXTURE]\r\nFilename=\""
                                                  << texture << "/Picture" << i % 20 << ".png\"\r\n";
            paths.push_back(path);
        }
        styles.Init(root + "/Shader.as", style, "as", "STYLE", 0, 51, 0, 552);
        // Only the style list gets its paths here. The texture and environment lists are
        // initialised without any, and the Foreground folder stays empty.
        styles.SetList(paths, 0);
        textures.Init(root + "/Shader.as", texture, "", "TEXTURE", 1, 52, 551, 552);
        environments.Init(root + "/Shader.as", foreground, "", "FOREGROUND", 1, 52, 551, 552);
    }
};

Library& TheLibrary() {
    // One library is shared by every case and built on the first call. Restore reads the all.asz
    // that Backup writes, so Backup must run before it in the same process, as the registration
    // order arranges.
    static Library library;
    return library;
}

void Backup(benchmark::State& state) {
    Library& l = TheLibrary();
    const BackupSources sources{l.styles, l.textures, l.environments, l.style, l.texture, l.foreground, ""};
    for (auto _ : state) {
        // A new pack each time, as a backup usually is (replacing a file flushes the old one's blocks).
        state.PauseTiming();
        fs::remove(l.root + "/all.asz");
        state.ResumeTiming();
        PackBuilder builder;
        GatherBackup(kBackupAllStyles, sources, l.root + "/all.asz", builder);
        builder.Write(l.root + "/all.asz");
    }
}

void Restore(benchmark::State& state) {
    Library& l = TheLibrary();
    const std::string target = l.root + "/restored";
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the target is untimed, so each restore writes into a fresh folder.
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        PackReader reader;
        reader.Open(l.root + "/all.asz");
        // The clash callback ignores both paths and returns a default ClashAnswer every time.
        RestorePack(reader, target, [](const std::string&, const std::string&) { return ClashAnswer{}; });
    }
}

// The same files copied as `cp -r` does; with `sync`, also made as durable as the restore makes its files.
void PlainCopy(benchmark::State& state, bool sync) {
    Library& l = TheLibrary();
    const std::string target = l.root + "/copied";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        // Only Style and Texture are copied; the empty Foreground folder is left out.
        fs::copy(l.style, target + "/Style", fs::copy_options::recursive);
        fs::copy(l.texture, target + "/Texture", fs::copy_options::recursive);
        if (!sync) continue;
        // syncfs flushes the whole filesystem that holds target, not only the copied files.
        const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY);
        ::syncfs(fd);
        ::close(fd);
    }
}

}  // namespace

BENCHMARK(Backup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Restore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainCopy, , false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainCopy, AndSync, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
