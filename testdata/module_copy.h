// A module folder of its own for a test or a tool: the build's image library and data folders copied
// into a temporary folder, so that the last-state file, palettes and thumbnails written there stay there.
#pragma once

#include <filesystem>

#include "testdata/temp_folder.h"

class ModuleCopy : public TempFolder {
  public:
    explicit ModuleCopy(const std::string& binFolder) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::create_symlink(binFolder + "/Rastra.dl", *this / "Rastra.dl", ignored);
        for (const char* folder : {"Style", "Texture", "Foreground"})
            fs::copy(binFolder + "/" + folder, *this / folder, fs::copy_options::recursive, ignored);
    }
};
