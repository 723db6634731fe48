// The engine object: keeps the working grids and caches from one render to the next, runs the stages
// and reports progress through its monitor.
#pragma once

#include <cstdint>

#include "engine/image.h"
#include "engine/progress_monitor.h"
#include "engine/rect.h"
#include "engine/render_request.h"
#include "engine/worker_pool.h"

// Stage codes shown with an error: the stage that was running when a render failed.
enum StageCode {
    kStageStart = 1000,
    kStageDistance = 1010,
    kStageDistanceSweep = 1011,
    kStageSmoothing = 1020,
    kStageProfile = 1030,
    kStageProfileMap = 1031,
    kStageTexture = 1040,
    kStageEnvironment = 1050,
    kStageMelt = 1060,
    kStageShadow = 1070,
    kStageLighting = 1080,
    kStageShadowComposite = 1090,
    kStageDone = 1099,
};

// Stage results.
enum StageResult { kCancelled = -1, kSkipped = 0, kDone = 1 };

// Degrees to radians as the lights and shadows take them: 3.14 / 180, not pi / 180.
constexpr double kDegree = 0.017444444444444446;

// Working grids have a margin of this many cells on every side of the work rectangle.
constexpr int kGridMargin = 10;

class Renderer {
  public:
    // Stages with independent rows run on as many threads as platform::ThreadCount() says, or as given.
    Renderer();
    explicit Renderer(int threads);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetProgress(ProgressSink* sink, int messageId, const volatile int* cancelFlag) {
        monitor.SetProgress(sink, messageId, cancelFlag);
    }

    // Relief: distance transform (with the initial values), smoothing, bevel profile, melt.
    int DistanceTransform(const RenderRequest& r, int start, int end);
    int SmoothDistances(const RenderRequest& r, int start, int end);
    int BevelProfile(const RenderRequest& r, int start, int end);
    void MeltEdge(const RenderRequest& r);
    // The distance below which the melt may lower an object cell's coverage (0: nothing melts).
    int64_t MeltReach(const RenderRequest& r) const;
    // Marks the cells whose distance is below t in meltBand, for a render that gives its distances up.
    void MarkMeltBand(IMAGE& distances, int64_t t);
    // Profile table entry t, reading 0 beyond the table that was built.
    int32_t ProfileAt(int64_t t);

    // Texture and environment laid over the relief.
    int TextureStage(const RenderRequest& r, int start, int end);
    int EnvironmentStage(const RenderRequest& r, int start, int end);

    // The cast shadow of both lights, and the darkening of the see-through copy by it.
    int ShadowStage(const RenderRequest& r, int start, int end);

    // Surface shading of the object and the shadow composite.
    int Shade(const RenderRequest& r, int start, int end);
    void ShadowComposite(const RenderRequest& r);

    // Runs every stage in order: 1 done, -1 cancelled. The rectangles are clipped to the image in place.
    // Out of memory arrives as a thrown -1. Asked again while it runs (from a pumped message), it
    // answers -1 at once.
    int Render(RenderRequest& r, int start, int end);
    bool Rendering() const { return rendering_; }

    int stageCode = kStageStart;
    ProgressMonitor monitor;
    WorkerPool workers;

    // Relief grids: (work width + 20) x (work height + 20) cells of 32-bit integers.
    IMAGE distanceGrid{kVmemPagingFile};
    IMAGE heightGrid{kVmemPagingFile};
    IMAGE scratchGrid{kVmemPagingFile};      // previews only: the heights before a texture's bump
    IMAGE meltBand{kVmemPagingFile};         // 8-bit: 1 where the distance is below the melt's reach
    IMAGE textureGrid{kVmemPagingFile};      // 32-bit blue, green, red, alpha
    IMAGE environmentGrid{kVmemPagingFile};  // 24-bit
    IMAGE sourceCopy{kVmemPagingFile};       // the picture behind a see-through material
    IMAGE shadowImage{kVmemPagingFile};      // 8-bit shadow opacity, with margin shadowMargin

    Vmemory profileTable{kVmemPlain, 4};
    Vmemory columnSums{kVmemPlain, 8};
    Vmemory ringRowsStore{kVmemPlain, 4};  // rows the smoothing has overwritten but still subtracts
    int32_t M0 = 1;                        // largest distance after the transform
    int32_t M = 1;                         // largest smoothed distance
    int32_t L = 1;                         // profile length
    int32_t builtL = 0;                    // entries 0..builtL of the profile table were computed

    uint8_t sizeCurve[256];
    int32_t shadowMargin = 0;
    Rect shadowRect;

    RenderRequest previous{};
    bool sourceCopyStale = true;
    bool reliefRebuilt = true;
    bool textureRebuilt = true;
    bool bumpApplied = false;
    int32_t bumpSavedLength = 0;
    bool heightsRenewed = true;  // the height grid was rebuilt or restored in this render

  private:
    int RenderStages(RenderRequest& r, int start, int end);
    bool rendering_ = false;
    // The rows [begin, end) through body(first, last) on the workers, one monitor step per row when
    // `progress` is set: false when cancelled.
    bool Rows(int begin, int end, bool progress, const std::function<void(int, int)>& body) {
        return workers.Run(begin, end, monitor, progress ? int64_t(end) - begin : 0, body);
    }
    // The relief grids for a work rectangle of w x h; a final render has the height grid alone.
    void EnsureGrids(int w, int h, bool preview);
    // True when `grid` has content of the relief grids' size for the request's work rectangle.
    static bool FitsWork(const IMAGE& grid, const RenderRequest& r) {
        return grid.HasContent() && grid.Width() == r.workX1 - r.workX0 + 2 * kGridMargin &&
               grid.Height() == r.workY1 - r.workY0 + 2 * kGridMargin;
    }
    int Relief(const RenderRequest& r, int start, int p3, int p4, int p5);
    bool ReliefReusable(const RenderRequest& r) const;
    bool TextureReusable(const RenderRequest& r) const;
    bool EnvironmentReusable(const RenderRequest& r) const;
    bool ShadowReusable(const RenderRequest& r) const;
};

// Vertical component of the unnormalised surface normal for a relief height (256 at 100, 2560 at 0).
double NormalZ(int32_t height);

// Distance-step table: T[t] = trunc(256 * sqrt(1 + (t / 256)^2)), t = 0..256.
const int32_t* DistanceStepTable();
