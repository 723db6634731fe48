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
    // Tooltips of the editor's controls, by control id.
    {1301, "Undo"},
    {1302, "Redo"},
    {1303, "Load..."},
    {1304, "Save..."},
    {1305, "Setting"},
    {1306, "Display Help"},
    {1350, "Actual dimensions / Whole image"},
    {1352, "Motion Parameter"},
    {1353, "Capture Parameter"},
    {1400, "Add to Style Palette"},
    {1401, "Delete form Style Palette"},
    {1600, "Lock"},
    {1601, "Lock"},
    {1602, "Lock"},
    {1603, "Lock"},
    {1604, "Lock"},
    {2201, "Add to texture palette"},
    {2202, "Delete from texture palette"},
    {2301, "Add to environment palette"},
    {2302, "Delete from environment palette"},
};

}  // namespace

const char* FilterString(int id) {
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return entry.text;
    return "";
}
