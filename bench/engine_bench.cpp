// Relief and shading on a half-covered 1, 4 and 16 megapixel picture; the time of every stage with the
// like-for-like style and with Stone on one thread and on all cores (SHEENOVA_THREADS sets "all").
// Also a full render with every stage on, and a cached preview re-render.
// Reports nanoseconds per picture pixel and the peak memory per pixel of everything the case holds
// (picture, mask and the renderer's grids).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "engine/renderer.h"
#include "platform/thread_count.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

void SetPerPixelCounters(benchmark::State& state, double pixels, int64_t baseResident) {
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_pixel"] = double(ResidentBytes("VmHWM:") - baseResident) / pixels;
}

void ReliefAndShading(benchmark::State& state) {
    const int64_t base = ResidentBytes("VmRSS:");
    ResetPeakMemory();
    auto object = std::make_unique<HalfCoveredObject>(static_cast<int>(state.range(0)));
    auto renderer = std::make_unique<Renderer>();
    const RenderRequest& r = object->request;
    // One untimed run first, so that every case is measured with its memory already touched.
    renderer->DistanceTransform(r, 0, 3);
    for (auto _ : state) {
        renderer->DistanceTransform(r, 0, 3);
        renderer->SmoothDistances(r, 3, 4);
        renderer->BevelProfile(r, 4, 5);
        renderer->Shade(r, 63, 100);
    }
    const double pixels = double(object->Pixels());
    // Rate-inverted: elapsed seconds / (pixels * 1e-9) = nanoseconds per pixel.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_pixel"] = double(ResidentBytes("VmHWM:") - base) / pixels;
}

// Every stage rebuilt: texture, environment and both shadows on.
void FullRender(benchmark::State& state) {
    const int64_t base = ResidentBytes("VmRSS:");
    ResetPeakMemory();
    auto object = std::make_unique<HalfCoveredObject>(static_cast<int>(state.range(0)));
    IMAGE texture, environment;
    object->UseEverything(texture, environment);
    auto renderer = std::make_unique<Renderer>();
    RenderRequest warmUp = object->request;
    renderer->Render(warmUp, 0, 100);
    for (auto _ : state) {
        RenderRequest r = object->request;
        renderer->Render(r, 0, 100);
    }
    SetPerPixelCounters(state, double(object->Pixels()), base);
}

// A preview re-rendered after only the material colour changed: relief, texture, environment and
// shadow come from the cache. Compare with PreviewRender/full.
void PreviewRender(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    const int64_t base = ResidentBytes("VmRSS:");
    ResetPeakMemory();
    HalfCoveredObject object(1);
    IMAGE texture, environment;
    object.UseEverything(texture, environment);
    object.request.preview = 1;
    Renderer renderer;
    RenderRequest first = object.request;
    renderer.Render(first, 0, 100);
    int colour = 0;
    for (auto _ : state) {
        RenderRequest r = object.request;
        r.ColorR = ++colour & 255;
        if (!cached) r.preview = 0;
        renderer.Render(r, 0, 100);
    }
    state.SetLabel(cached ? "cached" : "full");
    SetPerPixelCounters(state, double(object.Pixels()), base);
}

// Milliseconds of wall time and of CPU time (the process's, all threads) of each stage, for the
// like-for-like style (0) or Stone (1) on one thread or on all cores (0). The stages run in the order
// a render runs them. On a busy machine the CPU times tell what the wall times cannot.
void StageTimes(benchmark::State& state) {
    const int megapixels = static_cast<int>(state.range(0));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : platform::ThreadCount();
    const bool stone = state.range(2) != 0;
    HalfCoveredObject object(megapixels);
    IMAGE texture;
    if (stone)
        object.UseStone(texture);
    else
        object.UseLikeForLike();
    Renderer renderer(threads);
    const std::vector<uint8_t> picture(object.picture.Lock(),
                                       object.picture.Lock() + object.picture.TotalBytes());
    const std::vector<uint8_t> mask(object.mask.Lock(), object.mask.Lock() + object.mask.TotalBytes());
    const char* names[] = {"distance", "smooth", "profile", "texture",
                           "melt",     "shadow", "shade",   "composite"};
    double totals[std::size(names)] = {}, cpuTotals[std::size(names)] = {};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(object.picture.Lock(), picture.data(), picture.size());
        std::memcpy(object.mask.Lock(), mask.data(), mask.size());
        const RenderRequest& r = object.request;
        state.ResumeTiming();
        auto clock = Clock::now();
        double cpuClock = CpuSeconds();
        int stage = 0;
        auto lap = [&] {
            const auto now = Clock::now();
            const double cpuNow = CpuSeconds();
            totals[stage] += std::chrono::duration<double, std::milli>(now - clock).count();
            cpuTotals[stage++] += (cpuNow - cpuClock) * 1000;
            clock = now;
            cpuClock = cpuNow;
        };
        renderer.DistanceTransform(r, 0, 3);
        lap();
        renderer.SmoothDistances(r, 3, 4);
        lap();
        renderer.BevelProfile(r, 4, 5);
        lap();
        if (r.texture) renderer.TextureStage(r, 5, 9);
        lap();
        renderer.MeltEdge(r);
        lap();
        renderer.ShadowStage(r, 62, 63);
        lap();
        renderer.Shade(r, 63, 100);
        lap();
        renderer.ShadowComposite(r);
        lap();
    }
    const double n = double(state.iterations());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        state.counters[std::string(names[i]) + "_ms"] = totals[i] / n;
        state.counters[std::string(names[i]) + "_cpu_ms"] = cpuTotals[i] / n;
    }
    state.SetLabel(std::string(stone ? "Stone" : "like-for-like") + ", " + std::to_string(threads) +
                   " threads");
}

}  // namespace

BENCHMARK(StageTimes)
    ->ArgsProduct({{4, 16}, {1, 0}, {0, 1}})
    ->ArgNames({"MP", "threads", "stone"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReliefAndShading)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullRender)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreviewRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
