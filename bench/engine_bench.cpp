// Relief and shading on a half-covered 1, 4 and 16 megapixel picture.
// Reports nanoseconds per picture pixel and the peak memory per pixel of everything the case holds
// (picture, mask and the renderer's grids).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_fixture.h"
#include "engine/renderer.h"

namespace {

void ReliefAndShading(benchmark::State& state) {
    const int64_t base = ResidentBytes("VmRSS:");
    ResetPeakMemory();
    auto object = std::make_unique<HalfCoveredObject>(static_cast<int>(state.range(0)));
    auto renderer = std::make_unique<Renderer>();
    const RenderRequest& r = object->request;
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

}  // namespace

BENCHMARK(ReliefAndShading)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
