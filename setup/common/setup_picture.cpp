#include "setup/common/setup_picture.h"

#include <sys/stat.h>

#include "editor/image_draw.h"
#include "engine/rastra_loader.h"

namespace setup {

QImage LoadSetupPicture(const std::string& programFolder, const std::string& path) {
    // A missing picture is not worth a diagnostic: its area stays white.
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return QImage();
    IMAGE picture;
    if (LoadPictureFile(programFolder, path, picture, nullptr, 0, true) == 0) return QImage();
    return editor::ToQImage(picture);
}

}  // namespace setup
