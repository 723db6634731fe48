// The GEGL operation as GIMP's on-canvas preview drives it: a 2000 x 2000 layer with a round object on
// a transparent ground, one property changed, the whole output rendered again through the GEGL API.
// The module is found in a temporary user plug-in folder, as `make install-gegl` places it.
#include <benchmark/benchmark.h>
#include <gegl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testdata/temp_folder.h"

namespace {

constexpr int kSize = 2000;

// Owns the temporary plug-in folder, the input layer and the node graph. shade is a child of
// graph, and it is the node whose properties the benchmark changes and whose output it blits.
struct Graph {
    TempFolder plugins;
    GeglBuffer* layer = nullptr;
    GeglNode* graph = nullptr;
    GeglNode* shade = nullptr;
    // RGBA at one byte per channel: 2000 × 2000 × 4 = 16,000,000 bytes, reused by every render.
    std::vector<uint8_t> out = std::vector<uint8_t>(std::size_t(kSize) * kSize * 4);

    Graph() {
        std::filesystem::create_directories(plugins / "gegl-0.4/plug-ins");
        std::filesystem::create_symlink(SHEENOVA_BIN_DIR "/sheenova-shader.so",
                                        plugins / "gegl-0.4/plug-ins/sheenova-shader.so");
        // XDG_DATA_HOME is set before gegl_init, since GEGL looks in
        // $XDG_DATA_HOME/gegl-0.4/plug-ins for modules when it initialises.
        setenv("XDG_DATA_HOME", plugins.Path().c_str(), 1);
        gegl_init(nullptr, nullptr);
        std::vector<uint8_t> rgba(std::size_t(kSize) * kSize * 4, 0);
        // A disk of radius 750 centred at (1000, 1000) is filled opaque; every other pixel keeps
        // the zero, fully transparent fill.
        const int r = kSize * 3 / 8, c = kSize / 2;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) {
                    uint8_t* p = &rgba[(std::size_t(y) * kSize + x) * 4];
                    p[0] = 40, p[1] = 90, p[2] = 200, p[3] = 255;
                }
        const GeglRectangle box = {0, 0, kSize, kSize};
        layer = gegl_buffer_new(&box, babl_format("R'G'B'A u8"));
        gegl_buffer_set(layer, &box, 0, babl_format("R'G'B'A u8"), rgba.data(), GEGL_AUTO_ROWSTRIDE);
        graph = gegl_node_new();
        GeglNode* source =
            gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", layer, nullptr);
        shade = gegl_node_new_child(graph, "operation", "sheenova:shader", "style", "Gold", nullptr);
        gegl_node_link(source, shade);
    }
    ~Graph() {
        g_object_unref(graph);
        g_object_unref(layer);
    }
    void Render() {
        const GeglRectangle box = {0, 0, kSize, kSize};
        gegl_node_blit(shade, 1.0, &box, babl_format("R'G'B'A u8"), out.data(), GEGL_AUTO_ROWSTRIDE,
                       GEGL_BLIT_DEFAULT);
    }
};

void ChangeAPropertyAndRenderAgain(benchmark::State& state, const char* property, int a, int b) {
    // Built once, on the first call, and shared by both captured cases, so gegl_init runs once; a
    // property value left by one case carries into the next.
    static Graph g;
    bool flip = false;
    for (auto _ : state) {
        // flip toggles before each set, so iterations alternate a, b, a, … and every render
        // follows a real change.
        gegl_node_set(g.shade, property, (flip = !flip) ? a : b, nullptr);
        g.Render();
        benchmark::DoNotOptimize(g.out.data());
    }
}

BENCHMARK_CAPTURE(ChangeAPropertyAndRenderAgain, colour, "colorr", 200, 120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangeAPropertyAndRenderAgain, height, "height", 40, 60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
