/*
 * Holds the filter's user-visible texts as a fixed table of id and text pairs and looks them up by
 * id. FilterString scans the table from the top, so the first row with a matching id wins. An id
 * the table lacks yields an empty text rather than nullptr, so callers can print the result
 * without a check.
 */
#include "filter/strings.h"

namespace {

// One row of the table: the number callers ask for, and a text that points at a string literal and
// so stays valid for the whole run.
struct StringEntry {
    int id;
    const char* text;
};

// Ids are in no sorted order, so a lookup reads rows until it finds one. Several texts are printf
// formats (%s, %d) whose arguments the caller must pass in the order they appear. The file-dialog
// filters with ids 510 to 513 are label and pattern pairs split by '|' and ended by '||'.
constexpr StringEntry kStrings[] = {
    {kStringProductTitle, "Sheenova-Shader"},
    {551, "None"},     // the fixed first entry of the image palettes
    {552, "Invalid"},  // a palette item whose file is missing
    {kStringOutOfMemory, "Could not finish the action because of lack of memory"},
    {kStringErrorCode, "Error : Code:%d Step:%d"},
    {kStringFileNotFound, "Could not find the file.  \n%s "},
    {502, "Back up"},
    {503, "Restore"},
    {553, "Back up file name : %s"},
    {554, "Number of Styles : %d  Number of file :  %d  Total size : %s byte"},
    {555, "Currect style will saved"},
    {556, "The image that is used with the style is saved"},
    {557, "All the style in the style palette will be saved."},
    {558, "The images that are used with the styles are saved."},
    {559, "All the style in the style palette will be saved."},
    {560, "All images registered in the texture palette and environment palette will be saved together."},
    {561, "The file written below will be stored in backup file, when you click OK."},
    {562, "When you click OK, the file shown blow will be copied "},
    {563, "Current palette will be updated."},
    {564, "Style"},
    {565, "Theme"},
    {566, "Image"},
    {567, "Unknown Data"},
    {568, "%s(%s)is already exsited in the copy destination."},
    {569, "*** Error ***"},
    {570, "Backup object dose not exist in the style palette."},
    {911, "File not found."},
    {912, "Could not open the file."},
    {913, "Could not make the file."},
    {914, "Could not write the file."},
    {915, "Could not Load the file. "},
    {916, "Wrong file format."},
    {917, "The file is broken."},
    {510,
     "Style(*.as)|*.as|Theme(*.ass)|*.ass| Style Palette(*.as1)|*.as1|Texture "
     "Palette(*.as2)|*.as2|Environment "
     "Palette (*.as3)|*.as3|Restore(*.asz)|*.asz|All Files|*.*||"},
    {511,
     "Style(*.as)|*.as|Theme(*.ass)|*.ass|Style Palette(*.as1)|*.as1|Texture "
     "Palette(*.as2)|*.as2|Environment "
     "Palette(*.as3)|*.as3|Back up(*.asz)|*.asz|All Files|*.*||"},
    {512, "Style(*.as)|*.as|All files|*.*||"},
    {513, "Image(*.png;*.jpg;*.tif;*.bmp)|*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp|All files|*.*||"},
    {550, "Select working folder"},
    {903, "Folder dose not exist. \n%s\n\nDo you want make a new folder?"},
    {904, "Could not make the floder.\n%s"},
    {905, "The path name must be no more than 255 words. \n%s"},
    {906,
     "Could not complete copy because there are file with same name in the current folder. \n Referring to "
     "the "
     "original file. \n%s"},
    {908, "The subject of proccess has been locked. \nDo you want to unlock?"},
    {909,
     "Object has not selected. \n Please specfy the object domain with selected area or Information of "
     "transmission on the Host Application. \n Do you want to display the explanation?"},
    {2505, "Refer the folder."},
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

// Compares id with each row in turn and returns that row's text. Texts shared by several ids, such
// as the five "Lock" tips, are separate rows, and each must be asked for by its own id.
const char* FilterString(int id) {
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return entry.text;
    // An unknown id gives an empty text, never a null pointer.
    return "";
}
