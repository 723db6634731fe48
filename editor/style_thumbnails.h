// Small pictures of styles for the style palette: a style rendered on a standard object (a disc on a
// transparent layer, shaded as the whole-image preview shades a 512-pixel picture, then reduced), made
// once and kept as a PNG file in a thumbnail cache folder, made again when the style file is newer.
#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <string>

class Application;

namespace editor {

class StyleThumbnails {
  public:
    // Pictures are `side` pixels square; the module in `moduleFolder` gives Rastra.dl and the Texture and
    // Foreground folders that bare picture names of styles are looked up in; cache files go into
    // `cacheFolder` (none are kept when it is empty).
    StyleThumbnails(std::string moduleFolder, std::string cacheFolder, int side);
    ~StyleThumbnails();
    StyleThumbnails(const StyleThumbnails&) = delete;
    StyleThumbnails& operator=(const StyleThumbnails&) = delete;

    // The picture of the style file at `path` (transparent around the object and its shadow); a null
    // image when the file cannot be read or rendered, or when it would have to be rendered and `make`
    // is false.
    QImage Get(const std::string& path, bool make = true);
    // The cache file of the style file at `path`: its name and a hash of its whole path, so that styles
    // of one name in two folders keep two pictures.
    std::string CachePath(const std::string& path) const;
    int Side() const { return side_; }
    // How many pictures were rendered (not read from the cache) so far.
    int Rendered() const { return rendered_; }

  private:
    QImage Render(const std::string& path);

    std::string moduleFolder_, cacheFolder_;
    int side_;
    int rendered_ = 0;
    std::unique_ptr<Application> run_;  // opened for the standard object at the first render
    int globals_ = 0;
    struct Kept {
        int64_t modified;
        QImage picture;
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace editor
