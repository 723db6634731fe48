#include "filter/strings.h"

namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {kStringProductTitle, "Sheenova-Shader"},
    {551, "None"},     // the fixed first entry of the image palettes
    {552, "Invalid"},  // a palette item whose file is missing
    {kStringOutOfMemory, "Could not finish the action because of lack of memory"},
    {kStringErrorCode, "Error : Code:%d Step:%d"},
    {kStringFileNotFound, "Could not find the file.  \n%s "},
};

}  // namespace

const char* FilterString(int id) {
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return entry.text;
    return "";
}
