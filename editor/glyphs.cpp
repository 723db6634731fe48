/*
 * Turns fixed 15 by 15 character art into 8-bit greyscale device-independent bitmaps and hands
 * each one to RegisterBitmapResource under its glyph id. The bitmaps are built once, on the first
 * call to RegisterGlyphs, and kept in a static map. Later calls register the same buffers again.
 * ProgramIcon works on its own: it paints a bevelled rounded tile at seven sizes and gathers them
 * into one QIcon.
 */
#include "editor/glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cstring>
#include <map>
#include <vector>

#include "engine/image.h"

namespace editor {

namespace {

// 15 rows of 15 characters: '#' black, '+' half grey, anything else white.
struct GlyphArt {
    // Key for the static map and the id passed to RegisterBitmapResource; if two entries share an
    // id, the later one replaces the earlier in the map.
    int id;
    // Row 0 is the top of the picture; MakeDib reads only columns 0 to 14 of each row, so every
    // row needs at least 15 characters.
    const char* rows[15];
};

// clang-format off
constexpr GlyphArt kGlyphs[] = {
    {kGlyphMotion, {  // a film strip with a play mark: motion
        "...............",
        ".#############.",
        ".#.#.#.#.#.#.#.",
        ".#############.",
        ".#...........#.",
        ".#...##......#.",
        ".#...####....#.",
        ".#...######..#.",
        ".#...####....#.",
        ".#...##......#.",
        ".#...........#.",
        ".#############.",
        ".#.#.#.#.#.#.#.",
        ".#############.",
        "..............."}},
    {kGlyphLoad, {  // an open folder
        "...............",
        "...............",
        ".#####.........",
        ".#...#######...",
        ".#.........#...",
        ".#...##########",
        ".#..#........#.",
        ".#..#........#.",
        ".#.#........#..",
        ".#.#........#..",
        ".##........#...",
        ".##........#...",
        ".###########...",
        "...............",
        "..............."}},
    {kGlyphDelete, {  // a minus sign
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "..###########..",
        "..###########..",
        "..###########..",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "..............."}},
    {kGlyphCapture, {  // a camera: capture what is shown
        "...............",
        "...............",
        "...............",
        ".....####......",
        ".#############.",
        ".#...........#.",
        ".#....###....#.",
        ".#...#+++#...#.",
        ".#...#+++#...#.",
        ".#...#+++#...#.",
        ".#....###....#.",
        ".#...........#.",
        ".#############.",
        "...............",
        "..............."}},
    {kGlyphAdd, {  // a plus sign
        "...............",
        "...............",
        "......###......",
        "......###......",
        "......###......",
        "......###......",
        "..###########..",
        "..###########..",
        "..###########..",
        "......###......",
        "......###......",
        "......###......",
        "......###......",
        "...............",
        "..............."}},
    {kGlyphSave, {  // a disk
        "...............",
        ".############..",
        ".#..+++++..#.#.",
        ".#..+++++..#..#",
        ".#..+++++..#..#",
        ".#.........#..#",
        ".#............#",
        ".#............#",
        ".#.##########.#",
        ".#.#........#.#",
        ".#.#.######.#.#",
        ".#.#........#.#",
        ".#.#.######.#.#",
        ".##############",
        "..............."}},
    {kGlyphUndo, {  // an arrow turning back to the left
        "...............",
        "...............",
        "....#..........",
        "...##..........",
        "..##########...",
        ".###########...",
        "..##.......##..",
        "...#........##.",
        ".............#.",
        ".............#.",
        "............##.",
        "...........##..",
        "......######...",
        "...............",
        "..............."}},
    {kGlyphSetting, {  // a gear
        "...............",
        "......###......",
        "..##..###..##..",
        "..###########..",
        "...#########...",
        "..####...####..",
        "#####.....#####",
        "#####.....#####",
        "#####.....#####",
        "..####...####..",
        "...#########...",
        "..###########..",
        "..##..###..##..",
        "......###......",
        "..............."}},
    {kGlyphHelp, {  // a question mark
        "...............",
        ".....#####.....",
        "....##...##....",
        "...##.....##...",
        "...##.....##...",
        "..........##...",
        ".........##....",
        "........##.....",
        ".......##......",
        ".......##......",
        "...............",
        ".......##......",
        ".......##......",
        "...............",
        "..............."}},
    {kGlyphZoom, {  // a magnifying glass
        "...............",
        "....#####......",
        "...#.....#.....",
        "..#.......#....",
        ".#.........#...",
        ".#.........#...",
        ".#.........#...",
        ".#.........#...",
        "..#.......#....",
        "...#.....##....",
        "....#####.###..",
        "...........###.",
        "............###",
        ".............#.",
        "..............."}},
    {kGlyphLock, {  // a padlock
        "...............",
        ".....#####.....",
        "....#.....#....",
        "...#.......#...",
        "...#.......#...",
        "...#.......#...",
        "..###########..",
        "..###########..",
        "..#####.#####..",
        "..####...####..",
        "..#####.#####..",
        "..#####.#####..",
        "..###########..",
        "..###########..",
        "..............."}},
    {kGlyphRedo, {  // an arrow turning on to the right
        "...............",
        "...............",
        "..........#....",
        "..........##...",
        "...##########..",
        "...###########.",
        "..##.......##..",
        ".##........#...",
        ".#.............",
        ".#.............",
        ".##............",
        "..##...........",
        "...######......",
        "...............",
        "..............."}},
};
// clang-format on

// A packed 8-bit DIB with a grey palette: header, 256 palette entries, bottom-up rows of stride 16.
std::vector<uint8_t> MakeDib(const GlyphArt& art) {
    // DIB rows are padded to a multiple of 4 bytes, so each 15-pixel row takes 16 bytes, and the
    // last byte stays zero.
    constexpr int kSide = 15, kStride = 16;
    BitmapInfoHeader header{};
    header.size = sizeof header;
    header.width = kSide;
    // A positive height marks the rows as stored bottom-up, which is why the pixel loop flips y.
    header.height = kSide;
    header.planes = 1;
    header.bitCount = 8;
    header.xPelsPerMeter = header.yPelsPerMeter = 3937;
    // The buffer holds the header, 256 palette entries of 4 bytes each (1024 bytes) and 16 × 15 =
    // 240 pixel bytes. It starts zero-filled, so header fields not set, the reserved palette bytes
    // and the padding column are all zero.
    std::vector<uint8_t> dib(sizeof header + 256 * 4 + kStride * kSide, 0);
    std::memcpy(dib.data(), &header, sizeof header);
    uint8_t* palette = dib.data() + sizeof header;
    // Each palette entry has equal blue, green and red values, so a pixel's index is also its grey
    // level.
    for (int i = 0; i < 256; ++i)
        palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = uint8_t(i);
    uint8_t* rows = palette + 256 * 4;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const char c = art.rows[y][x];
            // Art row y is written to DIB row 14 - y. For example, the top art row (y = 0) lands
            // at offset 14 × 16 = 224, the last stored row. '#' maps to index 0 (black), '+' to
            // 128 and any other character to 255 (white).
            rows[(kSide - 1 - y) * kStride + x] = c == '#' ? 0 : c == '+' ? 128 : 255;
        }
    return dib;
}

}  // namespace

void RegisterGlyphs() {
    // The static is built once, on the first call, and lives until the program ends. The pointers
    // passed to RegisterBitmapResource therefore stay valid after every call.
    static const std::map<int, std::vector<uint8_t>> dibs = [] {
        std::map<int, std::vector<uint8_t>> made;
        for (const GlyphArt& art : kGlyphs)
            made[art.id] = MakeDib(art);
        return made;
    }();
    // Every call registers all glyphs again, in ascending id order because std::map is sorted.
    for (const auto& [id, dib] : dibs)
        RegisterBitmapResource(id, dib.data(), dib.size());
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size gets its own pixmap, so QIcon can choose a ready-made image instead of scaling a
    // single one.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // The corners outside the rounded tile must stay transparent, so the pixmap is cleared
        // first because new QPixmap contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        QPainterPath lozenge;
        // The outer tile is inset by 6% on each side. At 32 pixels this gives a rectangle from
        // 1.92 to 30.08 with a corner radius of 7.04.
        lozenge.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.22, s * 0.22);
        // A bevelled tile: a bright rim from the upper left, a darker one to the lower right.
        QLinearGradient rim(0, 0, s, s);
        // The gradient runs along the diagonal, going from light at the top left, through amber at
        // the middle, to dark brown at the bottom right.
        rim.setColorAt(0, QColor(255, 236, 170));
        rim.setColorAt(0.5, QColor(214, 150, 40));
        rim.setColorAt(1, QColor(110, 60, 10));
        p.fillPath(lozenge, rim);
        QPainterPath face;
        // The face is inset by 18%, so a band 12% of the size wide shows the rim. At 32 pixels the
        // face spans 5.76 to 26.24.
        face.addRoundedRect(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), s * 0.14, s * 0.14);
        // The light's centre sits above and to the left of the face's middle. A radius of 0.6 ×
        // size reaches past the face's far corner, so the whole face is shaded.
        QRadialGradient light(QPointF(s * 0.38, s * 0.34), s * 0.6);
        light.setColorAt(0, QColor(255, 250, 225));
        light.setColorAt(0.35, QColor(238, 186, 70));
        light.setColorAt(1, QColor(150, 90, 20));
        p.fillPath(face, light);
        // QIcon sorts its pixmaps by size and picks the closest one when asked for a given size.
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace editor
