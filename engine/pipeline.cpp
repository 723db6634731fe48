// The render pipeline: every stage in a fixed order, with progress, cancel, and reuse of the previous
// render's results in previews whose inputs did not change.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/renderer.h"

namespace {

bool SameBevel(const RenderRequest& a, const RenderRequest& b) {
    return a.image == b.image && a.diagonal == b.diagonal && a.Length == b.Length && a.Height == b.Height &&
           a.Smooth == b.Smooth && a.BevelPos == b.BevelPos && a.BevelPow == b.BevelPow &&
           a.BevelRvs == b.BevelRvs;
}

bool SameTexturePlacement(const RenderRequest& a, const RenderRequest& b) {
    return a.TextureScale == b.TextureScale && a.TextureThv == b.TextureThv &&
           a.TextureOffX == b.TextureOffX && a.TextureOffY == b.TextureOffY && a.TextureBend == b.TextureBend;
}

void ClipRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int width, int height) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
}

}  // namespace

bool Renderer::ReliefReusable(const RenderRequest& r) const {
    const RenderRequest& p = previous;
    if (!r.preview || !SameBevel(r, p) || r.TexLocate != p.TexLocate || r.texture != p.texture ||
        r.TextureBump != p.TextureBump || r.textureChanged != 0)
        return false;
    return r.TextureBump == 0 || SameTexturePlacement(r, p);
}

bool Renderer::TextureReusable(const RenderRequest& r) const {
    const RenderRequest& p = previous;
    return r.preview && SameBevel(r, p) && r.TexLocate == p.TexLocate && r.texture == p.texture &&
           SameTexturePlacement(r, p) && r.TextureColor == p.TextureColor && r.TextureBump == p.TextureBump &&
           r.TextureWight == p.TextureWight && r.TextureHue == p.TextureHue &&
           r.TextureCroma == p.TextureCroma && r.TextureLight == p.TextureLight &&
           r.TextureContrast == p.TextureContrast && r.textureChanged == 0;
}

bool Renderer::EnvironmentReusable(const RenderRequest& r) const {
    const RenderRequest& p = previous;
    return r.preview && SameBevel(r, p) && r.environment == p.environment &&
           environmentGrid.Width() == heightGrid.Width() && environmentGrid.Height() == heightGrid.Height() &&
           r.ForeGroundScale == p.ForeGroundScale && r.ForeGroundThv == p.ForeGroundThv &&
           r.ForeGroundOffX == p.ForeGroundOffX && r.ForeGroundOffY == p.ForeGroundOffY &&
           r.ForeGroundWight == p.ForeGroundWight && r.ForeGroundHue == p.ForeGroundHue &&
           r.ForeGroundCroma == p.ForeGroundCroma && r.ForeGroundLight == p.ForeGroundLight &&
           r.ForeGroundContrast == p.ForeGroundContrast && r.environmentChanged == 0 && !heightsRenewed;
}

int Renderer::Relief(const RenderRequest& r, int start, int p3, int p4, int p5) {
    // The grids must also still fit the work rectangle.
    if (FitsWork(distanceGrid, r) && ReliefReusable(r)) {
        reliefRebuilt = false;
        heightsRenewed = false;
        return kSkipped;
    }
    if (DistanceTransform(r, start, p3) == kCancelled) return kCancelled;
    reliefRebuilt = true;
    heightsRenewed = true;
    bumpApplied = false;
    if (SmoothDistances(r, p3, p4) == kCancelled) return kCancelled;
    if (BevelProfile(r, p4, p5) == kCancelled) return kCancelled;
    return kDone;
}

int Renderer::Render(RenderRequest& r, int start, int end) {
    // A message pumped during a render may ask this renderer for another one (a preview requested
    // while the document renders): it would change the grids under the running render and its
    // workers, so it is refused as cancelled and touches nothing.
    if (rendering_) return kCancelled;
    // A render that does not complete (cancelled, or out of memory) may leave any grid half rebuilt:
    // nothing of it may be reused, so the previous request is forgotten unless this one completes.
    struct Running {
        Renderer& renderer;
        bool done = false;
        explicit Running(Renderer& renderer) : renderer(renderer) { renderer.rendering_ = true; }
        ~Running() {
            renderer.rendering_ = false;
            if (!done) std::memset(&renderer.previous, 0, sizeof renderer.previous);
        }
    } running{*this};
    const int result = RenderStages(r, start, end);
    running.done = result == kDone;
    return result;
}

int Renderer::RenderStages(RenderRequest& r, int start, int end) {
    stageCode = kStageStart;
    auto P = [&](int n) { return start + static_cast<int>(int64_t(end - start) * n / 100); };
    IMAGE& image = *r.image;
    const int width = image.Width(), height = image.Height();
    ClipRect(r.workX0, r.workY0, r.workX1, r.workY1, width, height);
    ClipRect(r.updateX0, r.updateY0, r.updateX1, r.updateY1, width, height);
    // An empty work rectangle still renders (nothing) and completes.
    r.workX1 = std::max(r.workX1, r.workX0);
    r.workY1 = std::max(r.workY1, r.workY0);

    if (r.opacity < 256) {
        if (!sourceCopy.HasContent() || sourceCopy.Width() != width || sourceCopy.Height() != height) {
            sourceCopy.Create(width, height, 24);
            sourceCopyStale = true;
        }
        if (sourceCopyStale) {
            sourceCopy.CopyFrom(image);
            sourceCopyStale = false;
        }
    }

    if (Relief(r, start, P(3), P(4), P(5)) == kCancelled) return kCancelled;

    // A texture grid that this render does not fill must not be used: drop it.
    const bool textureRuns = r.texture && r.texture->HasContent() &&
                             (r.TextureBump != 0 || r.TextureColor != 0 || r.TextureWight != 0);
    if (textureRuns) {
        if (textureGrid.HasContent() && !reliefRebuilt && TextureReusable(r)) {
            textureRebuilt = false;
        } else {
            textureRebuilt = true;
            if (TextureStage(r, P(5), P(9)) == kCancelled) return kCancelled;
        }
    } else {
        textureGrid.Destroy();
    }

    const bool environmentRuns = r.environment && r.environment->HasContent() && r.ForeGroundWight > 0;
    if (environmentRuns && !(environmentGrid.HasContent() && EnvironmentReusable(r))) {
        if (EnvironmentStage(r, P(9), P(61)) == kCancelled) return kCancelled;
    }

    MeltEdge(r);
    meltBand.Destroy();
    // The shadow reads neither the heights nor the shaded picture, unless the object is see-through: then
    // it darkens the copy of the picture that the shading looks through. Otherwise a final render shades
    // first and gives the heights back before the shadow image is made: the two never take memory at once.
    const bool shadowLast = !r.preview && r.opacity >= 256;
    if (!shadowLast && ShadowStage(r, P(62), P(63)) == kCancelled) return kCancelled;
    if (Shade(r, P(63), end) == kCancelled) return kCancelled;
    if (shadowLast) {
        heightGrid.Destroy();
        if (ShadowStage(r, end, end) == kCancelled) return kCancelled;
    }
    ShadowComposite(r);

    previous = r;
    stageCode = kStageDone;
    return kDone;
}
