// Makes the help page: make_help_page TEXT PICTURES PICTURE_FOLDER OUTPUT (see help_page.h).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "help/help_page.h"

namespace {

// Reads the whole file in binary; only the input stream's state decides the result, so a file that
// cannot be opened gives false, while an empty file gives true with empty text.
bool ReadWhole(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 is a usage error; every later failure exits with 1.
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_help_page TEXT PICTURES PICTURE_FOLDER OUTPUT\n");
        return 2;
    }
    std::string text, list, page, error;
    std::vector<HelpPicture> pictures;
    if (!ReadWhole(argv[1], text) || !ReadWhole(argv[2], list)) {
        std::fprintf(stderr, "make_help_page: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    if (!ReadHelpPictures(list, pictures, error)) {
        std::fprintf(stderr, "make_help_page: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!MakeHelpPage(text, pictures, argv[3], page, error)) {
        std::fprintf(stderr, "make_help_page: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << page;
    // Closing before the check makes a failed final flush show in the stream's state.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_help_page: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
