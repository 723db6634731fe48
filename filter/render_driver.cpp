// Building the render request from the live style and running the engine.
#include "filter/render_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/rastra_loader.h"
#include "engine/utilities.h"
#include "platform/paths.h"

namespace {

int32_t ScaleCoordinate(int32_t v, int destination, int full) {
    return full > 0 ? static_cast<int32_t>(int64_t(v) * destination / full) : v;
}

// A bare file name is taken from the module's data folder, and the record keeps the full path. A name
// that would not fit the record stays as it is and is never loaded (it would be looked up in whatever
// folder the host runs in).
void ResolveInFolder(char (&path)[kPathBufferSize], const std::string& folder) {
    if (path[0] == '\0' || platform::IsAbsolutePath(path)) return;
    const std::string joined = platform::JoinPath(folder, path);
    if (joined.size() >= kPathBufferSize) return;
    std::memset(path, 0, kPathBufferSize);
    std::memcpy(path, joined.data(), joined.size());
}

// A rectangle of full-size coordinates on a reduced destination, rounded outwards and clamped: every
// destination pixel that any part of the rectangle falls in belongs to it. The whole-image preview's
// pixels average the source area they cover, so a pixel the object only touches still shows part of it.
Rect ScaleOutwards(const Rect& rect, int destinationWidth, int destinationHeight, int fullWidth,
                   int fullHeight) {
    auto down = [](int32_t v, int destination, int full) {
        return full > 0 ? static_cast<int32_t>(int64_t(v) * destination / full) : v;
    };
    auto up = [](int32_t v, int destination, int full) {
        return full > 0 ? static_cast<int32_t>((int64_t(v) * destination + full - 1) / full) : v;
    };
    Rect scaled{down(rect.x0, destinationWidth, fullWidth), down(rect.y0, destinationHeight, fullHeight),
                up(rect.x1, destinationWidth, fullWidth), up(rect.y1, destinationHeight, fullHeight)};
    scaled.x0 = std::clamp(scaled.x0, 0, destinationWidth);
    scaled.x1 = std::clamp(scaled.x1, 0, destinationWidth);
    scaled.y0 = std::clamp(scaled.y0, 0, destinationHeight);
    scaled.y1 = std::clamp(scaled.y1, 0, destinationHeight);
    return scaled;
}

// Shrinks a cached image for a smaller preview to the largest size of its own aspect ratio that fits.
void FitToDestination(IMAGE& image, const IMAGE& destination) {
    const int w = image.Width(), h = image.Height();
    const int dw = destination.Width(), dh = destination.Height();
    if (!(dw < w && dh < h)) return;
    int newWidth = dw, newHeight = dh;
    if (int64_t(w) * dh >= int64_t(h) * dw)
        newHeight = std::max<int>(1, static_cast<int>(int64_t(h) * dw / w));
    else
        newWidth = std::max<int>(1, static_cast<int>(int64_t(w) * dh / h));
    // Averaged, not sampled: the reduced preview shows the texture's mean colour at each pixel, as the
    // full-size result does when it is looked at reduced.
    if (image.Depth() != 8 && image.Depth() != 24) {
        ResizeImage(image, newWidth, newHeight, nullptr);
        return;
    }
    IMAGE reduced(image.StorageMode());
    reduced.Create(newWidth, newHeight, image.Depth());
    std::memcpy(reduced.Palette(), image.Palette(), std::size_t(image.PaletteBytes()));
    Reduce(reduced, image);
    image.CopyFrom(reduced);
}

// The texture or environment image for one render: from the cache when a preview asks for the path it
// holds at the scale it shows, else loaded afresh. The whole-image preview (`fitted`) shows the image
// shrunk to its size; an actual-size preview shows it at its own size, as the full-size render does, so
// that it looks the same. `changed` tells the engine whether the image is new.
IMAGE* PrepareImage(Application& app, char (&path)[kPathBufferSize], const std::string& folder, IMAGE& cache,
                    std::string& cachePath, std::pair<int, int>& cacheFit, bool preview, bool fitted,
                    const IMAGE& destination, int32_t& changed) {
    ResolveInFolder(path, folder);
    const std::pair<int, int> fit =
        fitted ? std::pair(destination.Width(), destination.Height()) : std::pair(0, 0);
    if (preview && fit == cacheFit && platform::SamePathIgnoringCase(path, cachePath)) {
        changed = 0;
        return cachePath.empty() || !cache.HasContent() ? nullptr : &cache;
    }
    cachePath = path;
    cacheFit = fit;
    changed = 1;
    if (cachePath.empty()) return nullptr;
    if (!platform::IsAbsolutePath(cachePath) ||
        LoadPictureFile(app.ModuleFolder(), cachePath, cache, nullptr, 0, true) == 0) {
        cachePath.clear();
        return nullptr;
    }
    if (fitted) FitToDestination(cache, destination);
    return &cache;
}

}  // namespace

Rect ScaleToDestination(const Rect& rect, int destinationWidth, int destinationHeight, int fullWidth,
                        int fullHeight) {
    Rect scaled{ScaleCoordinate(rect.x0, destinationWidth, fullWidth),
                ScaleCoordinate(rect.y0, destinationHeight, fullHeight),
                ScaleCoordinate(rect.x1, destinationWidth, fullWidth),
                ScaleCoordinate(rect.y1, destinationHeight, fullHeight)};
    scaled.x0 = std::clamp(scaled.x0, 0, destinationWidth);
    scaled.x1 = std::clamp(scaled.x1, 0, destinationWidth);
    scaled.y0 = std::clamp(scaled.y0, 0, destinationHeight);
    scaled.y1 = std::clamp(scaled.y1, 0, destinationHeight);
    return scaled;
}

int32_t ReferenceDiagonal(int32_t modeSize, int destinationWidth, int destinationHeight, const Rect& work,
                          int32_t sizeValue) {
    auto diagonal = [](int64_t w, int64_t h) {
        return static_cast<int32_t>(std::sqrt(double(w * w + h * h)));
    };
    int32_t d;
    if (modeSize == 1)
        d = diagonal(work.Width(), work.Height());
    else if (modeSize == 2)
        d = sizeValue;
    else
        d = diagonal(destinationWidth, destinationHeight);
    return std::max(d, 10);
}

void FillStyleValues(const StyleParameters& s, RenderRequest& r) {
    r.Length = s.Length;
    r.Height = s.Height;
    r.Base = s.Base;
    r.BevelPos = s.BevelPos;
    r.BevelPow = s.BevelPow;
    r.BevelRvs = s.BevelRvs;
    r.Smooth = s.Smooth;
    r.Through = s.Through;
    r.ColorR = s.ColorR;
    r.ColorG = s.ColorG;
    r.ColorB = s.ColorB;
    r.opacity = static_cast<int32_t>((100 - int64_t(s.ColorW)) * 256 / 100);
    r.GammaR = Scale256(s.GammaR);
    r.GammaG = Scale256(s.GammaG);
    r.GammaB = Scale256(s.GammaB);
    r.Specular = s.Specular;
    r.Reflect = s.Reflect;
    r.Solarization = Scale256(s.Solarization);
    r.TexLocate = s.TexLocate;
    r.TextureScale = s.TextureScale;
    r.TextureThv = s.TextureThv;
    r.TextureOffX = s.TextureOffX;
    r.TextureOffY = s.TextureOffY;
    r.TextureBend = s.TextureBend;
    r.TextureColor = Scale256(s.TextureColor);
    r.TextureBump = s.TextureBump;
    r.TextureWight = s.TextureWight;
    r.TextureHue = ScaleHue(s.TextureHue);
    r.TextureCroma = Scale256(s.TextureCroma);
    r.TextureLight = Scale256(s.TextureLight);
    r.TextureContrast = s.TextureContrast;
    r.ForeGroundScale = s.ForeGroundScale;
    r.ForeGroundThv = s.ForeGroundThv;
    r.ForeGroundOffX = s.ForeGroundOffX;
    r.ForeGroundOffY = s.ForeGroundOffY;
    r.ForeGroundWight = Scale256(s.ForeGroundWight);
    r.ForeGroundHue = ScaleHue(s.ForeGroundHue);
    r.ForeGroundCroma = Scale256(s.ForeGroundCroma);
    r.ForeGroundLight = Scale256(s.ForeGroundLight);
    r.ForeGroundContrast = s.ForeGroundContrast;
    r.lightCount = 3;
    for (int k = 0; k < 3; ++k)
        r.intensity[k] = Scale256(s.Light[k]);
    r.intensity[3] = 0;
    r.angleH[0] = r.angleH[3] = r.angleV[0] = r.angleV[3] = 0;
    for (int k : {kLightSecondary, kLightPrimary}) {
        r.angleH[k] = s.AngleH[k];
        r.angleV[k] = s.AngleV[k];
    }
    r.shadowWeight = (s.ShadowEnableMain || s.ShadowEnableSub) ? Scale256(s.ShadowWight) : 0;
    r.ShadowDif = s.ShadowDif;
    r.ShadowDist = s.ShadowDist;
    r.ShadowEnableMain = s.ShadowEnableMain;
    r.ShadowEnableSub = s.ShadowEnableSub;
}

RenderRequest BuildRequest(Application& app, IMAGE& colour, IMAGE& mask, const Rect* region) {
    RenderRequest r{};
    const int width = colour.Width(), height = colour.Height();
    const int fullWidth = app.colour->Width(), fullHeight = app.colour->Height();
    r.preview = &colour != app.colour.get() ? 1 : 0;
    r.image = &colour;
    r.mask = &mask;
    // A preview of a region is shown at actual size; only the whole-image preview is reduced.
    const bool fitted = r.preview && !region;
    r.texture =
        PrepareImage(app, app.style.PathTexture, app.textureFolder, *app.textureCache, app.textureCachePath,
                     app.textureCacheFit, r.preview, fitted, colour, r.textureChanged);
    r.environment = PrepareImage(app, app.style.PathForeGround, app.foregroundFolder, *app.environmentCache,
                                 app.environmentCachePath, app.environmentCacheFit, r.preview, fitted, colour,
                                 r.environmentChanged);

    const Rect& box = app.objectBox;
    const Rect around{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    const Rect work = fitted ? ScaleOutwards(around, width, height, fullWidth, fullHeight)
                             : ScaleToDestination(around, width, height, fullWidth, fullHeight);
    r.workX0 = work.x0;
    r.workY0 = work.y0;
    r.workX1 = work.x1;
    r.workY1 = work.y1;
    const Rect update = region ? ScaleToDestination(*region, width, height, fullWidth, fullHeight)
                               : Rect{0, 0, width, height};
    r.updateX0 = update.x0;
    r.updateY0 = update.y0;
    r.updateX1 = update.x1;
    r.updateY1 = update.y1;

    r.sizeMode = app.style.ModeSize;
    r.sizeValue =
        r.preview && !region ? ScaleCoordinate(app.style.FixSize, width, fullWidth) : app.style.FixSize;
    r.diagonal = ReferenceDiagonal(r.sizeMode, width, height, work, r.sizeValue);
    FillStyleValues(app.style, r);
    return r;
}

int RenderImage(Application& app, IMAGE& colour, IMAGE& mask, const Rect* region, ProgressSink* sink,
                const volatile int* cancelFlag) {
    // An object without a single covered pixel has nothing to shade.
    if (app.objectBox.Empty()) return 1;
    RenderRequest request = BuildRequest(app, colour, mask, region);
    app.renderer->SetProgress(sink, kRenderProgressMessage, cancelFlag);
    const int result = app.renderer->Render(request, 0, 100);
    app.renderer->SetProgress(nullptr, kRenderProgressMessage, nullptr);
    return result;
}
