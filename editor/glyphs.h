// The editor's glyph bitmaps (ids 1100 .. 1112): 15 x 15 grey pictures, black where the glyph is drawn
// and white around it, drawn here as pixel art and registered as bitmap resources; and the program icon.
#pragma once

#include <QIcon>

namespace editor {

constexpr int kGlyphMotion = 1100;   // "M"
constexpr int kGlyphDelete = 1102;   // "d"
constexpr int kGlyphLoad = 1101;     // Load
constexpr int kGlyphCapture = 1104;  // "C"
constexpr int kGlyphAdd = 1105;      // "a"
constexpr int kGlyphSave = 1106;     // Save
constexpr int kGlyphUndo = 1107;
constexpr int kGlyphSetting = 1108;
constexpr int kGlyphHelp = 1109;
constexpr int kGlyphZoom = 1110;  // "Z"
constexpr int kGlyphLock = 1111;  // "L"
constexpr int kGlyphRedo = 1112;

constexpr int kIconProgram = 500;

// Registers every glyph as a bitmap resource (once; later calls do nothing).
void RegisterGlyphs();

// Icon 500: a shaded, bevelled lozenge, drawn at the usual icon sizes.
QIcon ProgramIcon();

}  // namespace editor
