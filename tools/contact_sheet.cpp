// Lays the gallery out on one contact sheet: every style's renders (bold text, logo, badge) over a light
// ground with the style's name above them, then thumbnails of every texture and environment picture
// with their names; writes the sheet and a half-size copy (for the README):
//   contact_sheet [--objects=A,B,...] [--ground=GREY] [--no-pictures] LIBRARY_FOLDER GALLERY_FOLDER
//                 DATA_FOLDER SHEET.png SMALL.jpg STYLE...
// The renders are GALLERY_FOLDER/STYLE-{Text,Logo,Badge}.png (tools/gallery.sh makes them), or the one
// to four objects --objects names, over a ground of grey level --ground (232 unless told); the
// pictures are DATA_FOLDER/Texture/*.png and DATA_FOLDER/Foreground/*.png (left out with
// --no-pictures). Thumbnails of every picture are also written into GALLERY_FOLDER/Texture/ and
// GALLERY_FOLDER/Foreground/.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "tools/objects.h"

namespace {

namespace fs = std::filesystem;

// The sheet: top-down rows of red, green, blue.
struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    // Every byte starts at `grey`, so unpainted areas keep that level. The size is computed in
    // size_t, not int.
    Sheet(int w, int h, uint8_t grey) : width(w), height(h), rgb(std::size_t(w) * h * 3, grey) {}
    // There is no bounds check. Place skips pixels off the sheet and Label clamps its box to it,
    // so callers must keep x and y inside.
    uint8_t* At(int x, int y) { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

constexpr uint8_t kLightGround = 232;  // behind the thumbnails, and the renders unless told
// Only the --ground option changes this. WriteThumbnail uses kLightGround directly, so thumbnails
// keep 232 whatever --ground says.
uint8_t ground = kLightGround;         // behind the renders
const uint8_t kPaper = 246;            // the sheet

// A picture file as read: colour, and alpha (255 without a mask), top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// LoadPictureFile returns 0 on failure and 2 when a mask was read; any other success is taken as
// opaque.
bool Read(const std::string& library, const std::string& path, Picture& picture) {
    IMAGE colour, mask;
    const int result = LoadPictureFile(library, path, colour, &mask, 0, true);
    if (result == 0) {
        std::fprintf(stderr, "contact_sheet: cannot read %s\n", path.c_str());
        return false;
    }
    picture.width = colour.Width();
    picture.height = colour.Height();
    picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // IMAGE rows run bottom-up, so the top row y = 0 of a 136-row picture is read from row
            // 135.
            const int row = picture.height - 1 - y;
            const uint8_t* bgr = colour.Pixel(row, x);
            uint8_t* p = picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
            // IMAGE pixels are stored blue, green, red; they are swapped into red, green, blue
            // here.
            p[0] = bgr[2], p[1] = bgr[1], p[2] = bgr[0];
            p[3] = result == 2 ? *mask.Pixel(row, x) : 255;
        }
    return true;
}

// Places `picture` with its top-left corner at (left, top), over what is there, by its alpha.
void Place(Sheet& sheet, const Picture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int sx = left + x, sy = top + y;
            // Pixels falling outside the sheet are dropped, so a picture may hang over any edge.
            if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
            const uint8_t* p = picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
            uint8_t* s = sheet.At(sx, sy);
            for (int c = 0; c < 3; ++c)
                s[c] = static_cast<uint8_t>((p[c] * p[3] + s[c] * (255 - p[3]) + 127) / 255);
        }
}

// A picture shrunk (box filter) to fit w x h keeping its aspect, then centred on a w x h tile.
Picture Thumbnail(const Picture& picture, int w, int h) {
    // Taking the smaller ratio makes the whole picture fit. A 512×256 picture into a 192×96 tile
    // gives 0.375 both ways, so 192×96.
    const double scale = std::min(double(w) / picture.width, double(h) / picture.height);
    const int tw = std::max(1, int(picture.width * scale)), th = std::max(1, int(picture.height * scale));
    Picture thumb;
    thumb.width = w;
    thumb.height = h;
    // The tile starts fully transparent, so the bands left around a picture of another aspect let
    // the ground show through when placed.
    thumb.rgba.assign(std::size_t(w) * h * 4, 0);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // Target column x averages source columns [x·W/tw, (x+1)·W/tw), at least one. For W =
            // 256 and tw = 96: column 0 takes 0–1 and column 1 takes 2–4.
            const int x0 = x * picture.width / tw, x1 = std::max(x0 + 1, (x + 1) * picture.width / tw);
            const int y0 = y * picture.height / th, y1 = std::max(y0 + 1, (y + 1) * picture.height / th);
            long sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += picture.rgba[(std::size_t(sy) * picture.width + sx) * 4 + c];
            const long n = long(x1 - x0) * (y1 - y0);
            // The shrunk image is offset by half the spare width and height, which centres it on
            // the tile.
            uint8_t* t = thumb.rgba.data() + (std::size_t(y + (h - th) / 2) * w + x + (w - tw) / 2) * 4;
            for (int c = 0; c < 4; ++c)
                t[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    return thumb;
}

// Text is drawn in grey 60, blended by the shape's coverage, which the blend treats as 0..255.
// Only a box around the text is visited: 2 pixels of slack left and above, 3 right and below,
// clamped to the sheet.
void Label(Sheet& sheet, const std::string& text, double x, double baseline, double cap) {
    const objects::Shape shape = objects::Text(text, x, baseline, cap, 0.13);
    const int x0 = std::max(0, int(x) - 2),
              x1 = std::min(sheet.width, int(x + objects::TextWidth(text, cap, 0.13)) + 3);
    const int y0 = std::max(0, int(baseline - cap) - 2), y1 = std::min(sheet.height, int(baseline) + 3);
    for (int y = y0; y < y1; ++y)
        for (int px = x0; px < x1; ++px) {
            const int a = objects::Coverage(shape, px, y);
            uint8_t* s = sheet.At(px, y);
            for (int c = 0; c < 3; ++c)
                s[c] = static_cast<uint8_t>((60 * a + s[c] * (255 - a) + 127) / 255);
        }
}

// Style names are written in capitals with a space before every inner capital ("BrushedSteel" ->
// "BRUSHED STEEL").
std::string Spaced(const std::string& name) {
    // A space goes in only where a capital follows a non-capital, so "CarbonFibre" gives "Carbon
    // Fibre" while a run like "ABC" stays whole. Letters keep their case.
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
            !std::isupper(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += name[i];
    }
    return out;
}

// Converts the top-down RGB sheet into a bottom-up 24-bit BGR IMAGE. `quality` is passed through:
// 0 for the PNG files, 80 for the small copy. The library reports success as 1.
bool Write(const std::string& library, const std::string& path, Sheet& sheet, int quality) {
    IMAGE picture;
    picture.Create(sheet.width, sheet.height, 24);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const uint8_t* s = sheet.At(x, y);
            uint8_t* p = picture.Pixel(sheet.height - 1 - y, x);
            p[0] = s[2], p[1] = s[1], p[2] = s[0];
        }
    if (SavePictureFile(library, path, picture, nullptr, 0, quality) != 1) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteThumbnail(const std::string& library, const std::string& path, const Picture& thumb) {
    // Flattening onto the light ground turns the thumbnail's alpha, including its transparent
    // bands, into plain pixels in the written file.
    Sheet sheet(thumb.width, thumb.height, kLightGround);
    Place(sheet, thumb, 0, 0);
    return Write(library, path, sheet, 0);
}

std::vector<std::string> PicturesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error code keeps a missing folder from throwing; it just yields no names.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Only .png files count, and names starting "Thumbnail" are skipped. Sorting fixes the
        // order on the sheet.
        if (entry.path().extension() == ".png" && name.rfind("Thumbnail", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> objectNames = {"Text", "Logo", "Badge"};
    bool pictures = true;
    int arg = 1;
    // Options are read only before the first positional argument. Unknown options are skipped
    // silently.
    for (; arg < argc && std::string(argv[arg]).starts_with("--"); ++arg) {
        const std::string option = argv[arg];
        if (option.starts_with("--objects=")) {
            std::stringstream list(option.substr(10));
            objectNames.clear();
            // Empty pieces such as the middle of "A,,B" are kept as empty names.
            for (std::string name; std::getline(list, name, ',');)
                objectNames.push_back(name);
        } else if (option.starts_with("--ground=")) {
            // atoi gives 0 for text that is not a number, and the clamp keeps the value a byte.
            ground = uint8_t(std::clamp(std::atoi(option.c_str() + 9), 0, 255));
        } else if (option == "--no-pictures") {
            pictures = false;
        }
    }
    // At least six positionals are needed: the five folders and files plus one style. One to four
    // objects are allowed.
    if (argc - arg < 6 || objectNames.empty() || objectNames.size() > 4) {
        std::fprintf(
            stderr,
            "usage: contact_sheet [--objects=A,B,...] [--ground=GREY] [--no-pictures] LIBRARY_FOLDER "
            "GALLERY_FOLDER DATA_FOLDER SHEET.png SMALL.jpg STYLE...\n");
        return 2;
    }
    const std::string library = argv[arg], gallery = argv[arg + 1], data = argv[arg + 2], out = argv[arg + 3],
                      small = argv[arg + 4];
    const std::vector<std::string> styles(argv + arg + 5, argv + argc);

    // Every style's renders, in two columns.
    Picture first;
    // The first render fixes the cell size for every style and object.
    if (!Read(library, gallery + "/" + styles[0] + "-" + objectNames[0] + ".png", first)) return 1;
    const int cellW = first.width, cellH = first.height, gap = 6, margin = 16, labelH = 24;
    const int objectCount = int(objectNames.size());
    // With three objects 240 wide: groupW = 3·240 + 2·6 = 732, width = 32 + 1464 + 16 = 1512. Five
    // styles need three rows.
    const int columns = 2, groupW = objectCount * cellW + (objectCount - 1) * gap;
    const int rows = int(styles.size() + columns - 1) / columns;
    const int width = 2 * margin + columns * groupW + (columns - 1) * margin;
    // Thumbnails: every texture in one row (at most 96 pixels square), environments twice as wide.
    const std::vector<std::string> textures =
        pictures ? PicturesIn(data + "/Texture") : std::vector<std::string>();
    const std::vector<std::string> environments =
        pictures ? PicturesIn(data + "/Foreground") : std::vector<std::string>();
    // Each thumbnail's slot is its size plus a gap; adding one gap lets the last slot end flush
    // with the margin.
    const int room = width - 2 * margin + gap, thumbLabel = 20;
    // With 1512 width and 16 textures: room = 1486, 1486/16 − 6 = 86, so thumbnails are 86 pixels
    // and perRow = 1486/92 = 16. An empty list divides by 1.
    const int thumb = std::min(96, room / int(std::max<std::size_t>(textures.size(), 1)) - gap);
    const int perRow = std::max(1, room / (thumb + gap));
    // With 8 environments: 1486/8 − 6 = 179, capped at 2·86 = 172, so perWideRow = 1486/178 = 8.
    const int wide = std::min(2 * thumb, room / int(std::max<std::size_t>(environments.size(), 1)) - gap);
    const int perWideRow = std::max(1, room / (wide + gap));
    const int textureRows = int(textures.size() + perRow - 1) / perRow;
    const int environmentRows = int(environments.size() + perWideRow - 1) / perWideRow;
    // The picture heading's height is counted only when pictures are shown; environment tiles are
    // half as tall as wide.
    const int height = margin + rows * (labelH + cellH + margin) + (pictures ? labelH : 0) +
                       textureRows * (thumb + thumbLabel + gap) +
                       environmentRows * (wide / 2 + thumbLabel + gap) + margin;
    Sheet sheet(width, height, kPaper);

    for (std::size_t i = 0; i < styles.size(); ++i) {
        // Style i goes to column i % 2 and row i / 2.
        const int left = margin + int(i % columns) * (groupW + margin);
        const int top = margin + int(i / columns) * (labelH + cellH + margin);
        Label(sheet, Spaced(styles[i]), left + 2, top + 15, 12);
        for (int k = 0; k < objectCount; ++k) {
            const int x = left + k * (cellW + gap), y = top + labelH;
            // The cell is filled with the ground first, so transparent parts of a render show the
            // ground rather than the paper.
            for (int yy = y; yy < y + cellH; ++yy)
                for (int xx = x; xx < x + cellW; ++xx) {
                    uint8_t* s = sheet.At(xx, yy);
                    s[0] = s[1] = s[2] = ground;
                }
            Picture render;
            if (!Read(library, gallery + "/" + styles[i] + "-" + objectNames[k] + ".png", render)) return 1;
            Place(sheet, render, x, y);
        }
    }

    // Thumbnails of the pictures, each with its name.
    int y = margin + rows * (labelH + cellH + margin);
    if (pictures) {
        Label(sheet, "TEXTURES AND ENVIRONMENTS", margin + 2, y + 15, 12);
        y += labelH;
    }
    // The thumbnail folders are made even with --no-pictures.
    fs::create_directories(gallery + "/Texture");
    fs::create_directories(gallery + "/Foreground");
    auto lay = [&](const std::vector<std::string>& names, const std::string& folder, int w, int h,
                   int perLine) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            Picture picture;
            // A failed read or write stops the tool with status 1; files already written stay.
            if (!Read(library, data + "/" + folder + "/" + names[i], picture)) return false;
            const Picture t = Thumbnail(picture, w, h);
            if (!WriteThumbnail(library, gallery + "/" + folder + "/" + names[i], t)) return false;
            const int x = margin + int(i % perLine) * (w + gap),
                      top = y + int(i / perLine) * (h + thumbLabel + gap);
            Place(sheet, t, x, top);
            // ".png" is cut off, which PicturesIn guarantees is there.
            const std::string name = Spaced(names[i].substr(0, names[i].size() - 4));
            Label(sheet, name, x + 1, top + h + 14, 9);
        }
        // y advances by the rows this list used, rounded up.
        y += int((names.size() + perLine - 1) / perLine) * (h + thumbLabel + gap);
        return true;
    };
    if (!lay(textures, "Texture", thumb, thumb, perRow) ||
        !lay(environments, "Foreground", wide, wide / 2, perWideRow))
        return 1;

    if (!Write(library, out, sheet, 0)) return 1;
    // The half-size copy: each pixel the mean of four.
    Sheet half(width / 2, height / 2, 0);
    for (int yy = 0; yy < half.height; ++yy)
        for (int xx = 0; xx < half.width; ++xx)
            for (int c = 0; c < 3; ++c)
                half.At(xx, yy)[c] = static_cast<uint8_t>(
                    (sheet.At(2 * xx, 2 * yy)[c] + sheet.At(2 * xx + 1, 2 * yy)[c] +
                     sheet.At(2 * xx, 2 * yy + 1)[c] + sheet.At(2 * xx + 1, 2 * yy + 1)[c] + 2) /
                    4);
    // Quality 80 is passed for the half-size copy, which main writes to the SMALL.jpg argument.
    return Write(library, small, half, 80) ? 0 : 1;
}
