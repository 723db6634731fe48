// The last-state file and style files: the settings, the palette lists and the style are read from any
// file, and the style is written back into it, without harm.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "library/palette_list.h"
#include "library/settings.h"
#include "library/style_file.h"
#include "platform/ui_services.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDiagnosticsOn(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static platform::ScriptedUi ui;
    static platform::ScopedUi scoped(&ui);
    ui.shown.clear();
    const std::string file = fuzz::ScratchFile("Shader.as", data, size);
    // The palette lists its own (missing) folder when the file holds no list.
    PaletteList palette;
    palette.Init(file, fuzz::ScratchFolder() + "/Style", "as", "STYLE", 1, 64, 0, kStringPaletteInvalid);
    StyleParameters style = DefaultStyleParameters();
    EditorSettings settings;
    ReadSettings(file, "/pictures", style, settings, {&palette, nullptr, nullptr});
    palette.Load(file, true);  // as the editor does, taking the stored selection
    for (int i = 0; i < palette.Count(); ++i)
        palette.GetItemText(i);
    StyleFileClient client;
    LoadStyleFile(file, style, file, client);
    // One input in four is written back over itself: whatever the file held, the save keeps its other
    // keys and the style reads back.
    if (size > 0 && data[0] % 4 == 0) {
        SaveStyleFile(file, style);
        palette.Save(file);
        StyleParameters again = DefaultStyleParameters();
        LoadStyleFile(file, again, file, client);
    }
    return 0;
}
