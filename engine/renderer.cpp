/*
 * Builds the renderer's size curve and a zeroed previous request, then sizes the relief grids for
 * each render: a preview keeps three 32-bit grids, while a final render keeps the height grid
 * alone.
 */
#include "engine/renderer.h"

#include <cstring>

#include "engine/curves.h"
#include "platform/thread_count.h"

Renderer::Renderer() : Renderer(platform::ThreadCount()) {}

Renderer::Renderer(int threads) : workers(threads) {
    // Size curve blending absolute and relative sizes of the bevel position and the melt width.
    LogisticCurve(sizeCurve, 0.05, 0.2, 0.0, 1.0);
    std::memset(&previous, 0, sizeof previous);
}

void Renderer::EnsureGrids(int w, int h, bool preview) {
    const int W = w + 2 * kGridMargin, H = h + 2 * kGridMargin;
    for (IMAGE* grid : {&distanceGrid, &heightGrid, &scratchGrid}) {
        if (grid != &heightGrid && !preview) {
            grid->Destroy();
            continue;
        }
        // A grid is recreated only when its size or depth differs, so a repeat render of the same
        // size keeps the existing grid.
        if (!grid->HasContent() || grid->Width() != W || grid->Height() != H || grid->Depth() != 32)
            grid->Create(W, H, 32);
    }
}
