// Relief and shading on a half-covered 1, 4 and 16 megapixel picture.
// Also a full render with every stage on, and a cached preview re-render.
// Reports nanoseconds per picture pixel and the peak memory per pixel of everything the case holds
// (picture, mask and the renderer's grids).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_fixture.h"
#include "engine/renderer.h"

namespace {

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

}  // namespace

BENCHMARK(ReliefAndShading)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullRender)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreviewRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
