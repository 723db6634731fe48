#include "editor/style_thumbnails.h"

#include <sys/stat.h>

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/utilities.h"
#include "filter/application.h"
#include "filter/render_driver.h"
#include "library/style_file.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

namespace editor {

namespace {

// The standard object: a disc of 3/8 of the picture's side around its centre, in a neutral grey, on a
// transparent layer of this side. Its size is that of a typical logo, so that textures, bevels and
// shadows measured against it come out as on the user's pictures.
constexpr int kObjectSide = 512;
constexpr uint8_t kObjectGrey = 128;

void PaintObject(Application& run) {
    IMAGE& colour = *run.colour;
    IMAGE& mask = *run.mask;
    const int side = colour.Width();
    const double centre = side / 2.0, radius = side * 3 / 8.0;
    colour.Fill24(kObjectGrey, kObjectGrey, kObjectGrey);
    for (int y = 0; y < side; ++y) {
        uint8_t* m = mask.Pixel(y, 0);
        for (int x = 0; x < side; ++x) {
            // Coverage of the pixel by the disc's edge, one pixel wide, as drawing programs give it.
            const double d = radius - std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            m[x] = uint8_t(std::lround(std::clamp(d + 0.5, 0.0, 1.0) * 255));
        }
    }
    const int r = int(std::ceil(radius)), c = side / 2;
    run.objectBox = {c - r, c - r, c + r, c + r};
    run.wholeImage = false;
    run.objectIsTransparency = true;
}

// Nanoseconds since 1970 of the file's last change; -1 for no file.
int64_t ModifiedTime(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// FNV-1a over the bytes of the path: the same on every machine.
uint32_t PathHash(const std::string& path) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : path)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

StyleThumbnails::StyleThumbnails(std::string moduleFolder, std::string cacheFolder, int side)
    : moduleFolder_(std::move(moduleFolder)),
      cacheFolder_(std::move(cacheFolder)),
      side_(std::max(side, 8)) {}

StyleThumbnails::~StyleThumbnails() = default;

std::string StyleThumbnails::CachePath(const std::string& path) const {
    if (cacheFolder_.empty()) return "";
    std::string stem(platform::FileNamePart(path));
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", PathHash(path));
    return platform::JoinPath(cacheFolder_, "Thumbnail-" + stem + "-" + hash + ".png");
}

QImage StyleThumbnails::Get(const std::string& path, bool make) {
    const int64_t modified = ModifiedTime(path);
    if (modified < 0) {
        kept_.erase(path);
        return QImage();
    }
    if (auto it = kept_.find(path); it != kept_.end() && it->second.modified == modified)
        return it->second.picture;
    // A cache file at least as new as the style file holds its picture.
    const std::string cache = CachePath(path);
    QImage picture;
    if (!cache.empty() && ModifiedTime(cache) >= modified) {
        picture.load(QString::fromStdString(cache), "PNG");
        if (picture.width() != side_ || picture.height() != side_)
            picture = QImage();
        else
            picture.convertTo(QImage::Format_RGBA8888);
    }
    if (picture.isNull()) {
        if (!make) return picture;
        picture = Render(path);
        if (picture.isNull()) return picture;
        ++rendered_;
        // Kept for the next opening; a cache that cannot be written only costs a render then.
        if (!cache.empty() && platform::MakeFolders(cacheFolder_)) {
            QSaveFile file(QString::fromStdString(cache));
            if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG")) file.commit();
        }
    }
    kept_[path] = {modified, picture};
    return picture;
}

QImage StyleThumbnails::Render(const std::string& path) {
    try {
        if (!run_) {
            auto run = std::make_unique<Application>(moduleFolder_);
            if (run->Open(&globals_, RunHost{{0, 0, kObjectSide, kObjectSide}, nullptr}) != 1)
                return QImage();
            PaintObject(*run);
            run_ = std::move(run);
        }
        Application& run = *run_;
        StyleParameters style = DefaultStyleParameters();
        StyleFileClient quiet;
        if (!LoadStyleFile(path, style, run.stateFile, quiet)) return QImage();
        run.style = style;
        // The whole-image preview's way: the object reduced by area averaging, shaded at that size.
        IMAGE colour, mask, original, coverage;
        colour.Create(side_, side_, 24);
        mask.Create(side_, side_, 8);
        original.Create(side_, side_, 24);
        coverage.Create(side_, side_, 8);
        if (Reduce(original, *run.colour) != 1 || Reduce(coverage, *run.mask) != 1) return QImage();
        colour.CopyFrom(original);
        mask.CopyFrom(coverage);
        if (RenderImage(run, colour, mask, nullptr, nullptr, nullptr) != 1) return QImage();
        // Laid onto the transparent layer as the result is written back into one; rows are stored
        // bottom-up.
        QImage picture(side_, side_, QImage::Format_RGBA8888);
        for (int y = 0; y < side_; ++y) {
            const int row = side_ - 1 - y;
            const uint8_t* c = colour.Pixel(row, 0);
            const uint8_t* a = mask.Pixel(row, 0);
            const uint8_t* in = original.Pixel(row, 0);
            const uint8_t* t = coverage.Pixel(row, 0);
            uint8_t* out = picture.scanLine(y);
            for (int x = 0; x < side_; ++x) {
                const uint8_t host[4] = {in[x * 3 + 2], in[x * 3 + 1], in[x * 3], t[x]};
                BlendResultPixel(host, out + x * 4, 4, true, false, c[x * 3 + 2], c[x * 3 + 1], c[x * 3],
                                 a[x], true);
            }
        }
        return picture;
    } catch (int) {
    } catch (const std::bad_alloc&) {
    }
    return QImage();
}

}  // namespace editor
