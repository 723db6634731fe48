// Writes the styles the editor's motion shows, one style file a transition, so that they can be rendered
// and judged (tools/motion_gallery.sh):
//   motion_frames DATA_FOLDER OUT_FOLDER COUNT [SEED]
// Motion starts from the default style with the editor's default pace (16 frames a transition) and
// nothing locked; the palettes are the pictures in DATA_FOLDER/Texture and DATA_FOLDER/Foreground in
// name order. OUT_FOLDER/MotionNN.as is the style on screen at the last frame of transition NN, the
// nearest it comes to the drawn target.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/motion.h"
#include "library/style_file.h"

namespace {

namespace fs = std::filesystem;

class FolderPalettes : public editor::MotionPalettes {
  public:
    explicit FolderPalettes(const std::string& data) {
        for (int k = 0; k < 2; ++k) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(data + (k ? "/Texture" : "/Foreground"), error))
                if (entry.path().extension() == ".png" &&
                    entry.path().filename().string().rfind("Thumbnail", 0) != 0)
                    paths_[k].push_back(fs::absolute(entry.path()).string());
            std::sort(paths_[k].begin(), paths_[k].end());
        }
    }
    int Count(bool texture) const override { return int(paths_[texture].size()); }
    std::string Path(bool texture, int index) const override { return paths_[texture].at(index); }

  private:
    std::vector<std::string> paths_[2];
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: motion_frames DATA_FOLDER OUT_FOLDER COUNT [SEED]\n");
        return 2;
    }
    const std::string out = argv[2];
    const int count = std::clamp(std::atoi(argv[3]), 1, 1000);
    const uint32_t seed = argc == 5 ? uint32_t(std::strtoul(argv[4], nullptr, 10)) : 1;
    const FolderPalettes palettes(argv[1]);
    fs::create_directories(out);

    editor::MotionMemory memory;
    editor::Motion motion(memory);
    const int defaultPace = 3;  // the setting's default
    motion.Start(seed, defaultPace);
    StyleParameters live = DefaultStyleParameters();
    const editor::MotionLocks nothingLocked{};
    for (int n = 0; n < count; ++n) {
        for (int frame = 0; frame < motion.Frames(); ++frame)
            motion.Tick(live, nothingLocked, &palettes);
        char name[32];
        std::snprintf(name, sizeof name, "/Motion%02d.as", n);
        if (!SaveStyleFile(out + name, live)) {
            std::fprintf(stderr, "motion_frames: cannot write %s%s\n", out.c_str(), name);
            return 1;
        }
    }
    return 0;
}
