// The bridge in a real GIMP: gimp-console runs a Script-Fu batch once with a profile of its own in a
// temporary folder (the user's GIMP profile is never touched), the bridge found through the plug-in
// folder its gimprc names. Each case compares what GIMP exported with shaderhost on the same picture,
// selection and style.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "testdata/temp_folder.h"

namespace {

const std::string kBin = SHEENOVA_BIN_DIR;

// A picture as rows from the top, four bytes a pixel (alpha 255 without transparency).
struct Pixels {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

Pixels Load(const std::string& path) {
    Pixels p;
    IMAGE colour, mask;
    const int result = LoadPictureFile(kBin, path, colour, &mask, 0, true);
    if (result == 0) return p;
    p.width = colour.Width();
    p.height = colour.Height();
    p.alpha = result == 2;
    p.rgba.resize(std::size_t(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* bgr = colour.Pixel(p.height - 1 - y, x);
            uint8_t* out = p.rgba.data() + (std::size_t(y) * p.width + x) * 4;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
            out[3] = p.alpha ? *mask.Pixel(p.height - 1 - y, x) : 255;
        }
    return p;
}

// Writes a 64 x 48 picture drawn by `paint(x, y, rgba)` (y from the top), with transparency or without.
template <typename Paint>
void Write(const std::string& path, bool alpha, Paint paint) {
    constexpr int kWidth = 64, kHeight = 48;
    IMAGE colour, mask;
    colour.Create(kWidth, kHeight, 24);
    mask.Create(kWidth, kHeight, 8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t rgba[4] = {0, 0, 0, 255};
            paint(x, y, rgba);
            uint8_t* bgr = colour.Pixel(kHeight - 1 - y, x);
            bgr[0] = rgba[2];
            bgr[1] = rgba[1];
            bgr[2] = rgba[0];
            *mask.Pixel(kHeight - 1 - y, x) = rgba[3];
        }
    ASSERT_EQ(SavePictureFile(kBin, path, colour, alpha ? &mask : nullptr, 0, 0), 1) << path;
}

int Shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The selection of the case with a selection, in both hosts: an L of two rectangles (x, y, width,
// height), so that part of its bounds is not selected; the bounds are those of the first two values
// and the largest width and height.
struct Rect {
    int x, y, width, height;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
constexpr Rect kBar{16, 12, 30, 8}, kStem{16, 12, 10, 22};
constexpr Rect kBounds{16, 12, 30, 22};

// The Script-Fu helpers the batch commands call.
const char kScript[] = R"(
(define (open-image file) (car (gimp-file-load RUN-NONINTERACTIVE file file)))
(define (layer-of image) (car (gimp-image-get-active-layer image)))
(define (export image file)
  (file-png-save2 RUN-NONINTERACTIVE image (layer-of image) file file 0 9 0 0 0 0 0 0 1))
(define (shade-file in out mode selection style settings)
  (let ((image (open-image in)))
    (for-each (lambda (r) (apply gimp-image-select-rectangle image CHANNEL-OP-ADD r)) selection)
    (plug-in-sheenova-shader mode image (layer-of image) style settings)
    (export image out)
    (gimp-image-delete image)))
(define (bytes-text v)
  (apply string-append (map (lambda (b) (string-append " " (number->string b))) (vector->list v))))
; A 32 x 32 white layer at `precision` with `corner` (the layer's own bytes) at (4, 4), shaded in an
; elliptical selection whose bounds start there; the log gets the corner's bytes afterwards and whether
; the centre changed.
(define (shade-precision name precision corner settings)
  (let* ((image (car (gimp-image-new-with-precision 32 32 RGB precision)))
         (layer (car (gimp-layer-new image 32 32 RGB-IMAGE "layer" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer 0 0)
    (gimp-drawable-fill layer FILL-WHITE)
    (gimp-drawable-set-pixel layer 4 4 (vector-length corner) corner)
    (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 4 4 24 24)
    (let ((centre (cadr (gimp-drawable-get-pixel layer 16 16))))
      (plug-in-sheenova-shader RUN-NONINTERACTIVE image layer "gold" settings)
      (gimp-message (string-append "precision " name ":" (bytes-text (cadr (gimp-drawable-get-pixel layer 4 4)))
        (if (equal? centre (cadr (gimp-drawable-get-pixel layer 16 16))) " same" " shaded"))))
    (gimp-image-delete image)))
)";

class GimpBridge : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<TempFolder>();
        const TempFolder& dir = *folder;
        Write(dir / "opaque.png", false, [](int x, int y, uint8_t* p) {
            p[0] = uint8_t(40 + 3 * x);
            p[1] = uint8_t(60 + 2 * y);
            p[2] = uint8_t((x * y) % 200);
        });
        Write(dir / "disc.png", true, [](int x, int y, uint8_t* p) {
            const bool inside = (x - 32) * (x - 32) + (y - 24) * (y - 24) < 15 * 15;
            p[0] = 200, p[1] = 120, p[2] = 40;
            p[3] = inside ? 255 : 0;
        });
        Write(dir / "mask.png", false, [](int x, int y, uint8_t* p) {
            const bool inside = kBar.Contains(x, y) || kStem.Contains(x, y);
            p[0] = p[1] = p[2] = inside ? 255 : 0;
        });

        // The profile, the user's folders and the plug-in folder: GIMP's file-png and Script-Fu, and the
        // bridge from the build.
        std::filesystem::create_directories(dir / "plug-ins/sheenova-shader");
        std::filesystem::create_directories(dir / "home");
        std::filesystem::create_directories(dir / "gimp/gradients");
        for (const char* name : {"script-fu", "file-png"})
            std::filesystem::create_directory_symlink(std::string(GIMP_PLUG_IN_DIR) + "/" + name,
                                                      dir / ("plug-ins/" + std::string(name)));
        std::filesystem::create_symlink(kBin + "/sheenova-shader",
                                        dir / "plug-ins/sheenova-shader/sheenova-shader");
        WriteFile(dir / "gimp/gimprc", "(plug-in-path \"" + (dir / "plug-ins") + "\")\n");
        WriteFile(dir / "batch.scm", kScript);

        auto list = [](const Rect& r) {
            return "(list " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                   std::to_string(r.width) + " " + std::to_string(r.height) + ")";
        };
        const std::string rgbSelection = "(list " + list(kBar) + " " + list(kStem) + ")";
        const std::string chrome = kBin + "/Style/Chrome.as";
        // Each batch command is a Script-Fu run of its own; images stay open in GIMP between them.
        const std::string load = "(load \"" + (dir / "batch.scm") + "\") ";
        const std::vector<std::string> batch = {
            load + "(shade-file \"opaque.png\" \"opaque-selection.png\" RUN-NONINTERACTIVE " + rgbSelection +
                " \"gold\" \"Height=40\nLIGHT.Ambient=30\n\")"
                "(shade-file \"disc.png\" \"disc-whole.png\" RUN-NONINTERACTIVE (list) \"" +
                chrome +
                "\" \"\")"
                "(shade-file \"disc.png\" \"disc-last.png\" RUN-WITH-LAST-VALS (list) \"\" \"\")"
                // The canvas grows to the right; the selection lies beside the layer.
                "(let ((image (open-image \"disc.png\"))) (gimp-image-resize image 128 48 0 0)"
                " (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 80 0 40 48)"
                " (plug-in-sheenova-shader RUN-NONINTERACTIVE image (layer-of image) \"gold\" \"\")"
                " (export image \"disc-missed.png\") (gimp-image-delete image))",
            // The run fails and ends its command; the next exports the only image left open.
            load +
                "(let ((image (open-image \"disc.png\")))"
                " (plug-in-sheenova-shader RUN-NONINTERACTIVE image (layer-of image) \"NoSuchStyle\" \"\"))",
            load +
                "(let ((image (vector-ref (cadr (gimp-image-list)) 0)))"
                " (export image \"disc-missing.png\") (gimp-image-delete image))",
            // 0x1234 in 16 bits and 2.0 in floats: values an 8-bit read cannot hold.
            load +
                "(shade-precision \"u8\" PRECISION-U8-GAMMA (vector 18 52 86) \"Height=500\")"
                "(shade-precision \"u16\" PRECISION-U16-GAMMA (vector 52 18 52 18 52 18) \"\")"
                "(shade-precision \"float\" PRECISION-FLOAT-LINEAR (vector 0 0 0 64 0 0 0 64 0 0 0 64) \"\")",
            "(gimp-quit 0)",
        };
        std::string command =
            "cd '" + dir.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + (dir / "home") +
            "' GIMP2_DIRECTORY='" + (dir / "gimp") + "' XDG_CONFIG_HOME='" + (dir / "home/.config") +
            "' XDG_CACHE_HOME='" + (dir / "home/.cache") + "' XDG_DATA_HOME='" + (dir / "home/.local/share") +
            "' timeout 300 " + GIMP_CONSOLE + " -i -d -f -n -c --batch-interpreter plug-in-script-fu-eval";
        for (const std::string& b : batch)
            command += " -b '" + b + "'";
        command += " >'" + (dir / "gimp.log") + "' 2>&1";
        gimpStatus = Shell(command);
        gimpLog = ReadFile(dir / "gimp.log");

        // The same runs through shaderhost.
        const std::string host = "cd '" + dir.Path() + "' && env -u DISPLAY XDG_DATA_HOME='" +
                                 (dir / "home/.local/share") + "' " + kBin + "/shaderhost apply ";
        hostStatus =
            Shell(host +
                  "--style gold --set Height=40 --set LIGHT.Ambient=30 --selection mask.png opaque.png "
                  "opaque-host.png") |
            Shell(host + "--style " + chrome + " disc.png disc-host.png");
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override {
        ASSERT_EQ(gimpStatus, 0) << gimpLog;
        ASSERT_EQ(hostStatus, 0);
    }

    static Pixels Result(const std::string& name) {
        Pixels p = Load(*folder / name);
        EXPECT_GT(p.width, 0) << name << " was not exported\n" << gimpLog;
        return p;
    }

    static std::unique_ptr<TempFolder> folder;
    static int gimpStatus, hostStatus;
    static std::string gimpLog;
};

std::unique_ptr<TempFolder> GimpBridge::folder;
int GimpBridge::gimpStatus = -1;
int GimpBridge::hostStatus = -1;
std::string GimpBridge::gimpLog;

// The first pixel where two pictures differ, for the message; empty when they are the same.
std::string FirstDifference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height || a.alpha != b.alpha)
        return "sizes or modes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) +
               " and " + std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (a.At(x, y)[c] != b.At(x, y)[c])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") plane " +
                           std::to_string(c) + ": " + std::to_string(a.At(x, y)[c]) + " and " +
                           std::to_string(b.At(x, y)[c]);
    return "";
}

TEST_F(GimpBridge, LayerWithoutAlphaAndASelectionTakesTheObjectAndItsShadowsWhereverTheyReach) {
    const Pixels gimp = Result("opaque-selection.png");
    const Pixels host = Load(*folder / "opaque-host.png");
    const Pixels original = Load(*folder / "opaque.png");
    ASSERT_FALSE(gimp.alpha);
    // The case is only worth its name when the shadow leaves the selection's bounds.
    bool beyond = false;
    for (int y = 0; y < host.height; ++y)
        for (int x = 0; x < host.width; ++x)
            if (!kBounds.Contains(x, y) && !std::equal(host.At(x, y), host.At(x, y) + 4, original.At(x, y)))
                beyond = true;
    EXPECT_TRUE(beyond) << "no shadow falls outside the selection's bounds";
    EXPECT_EQ(FirstDifference(gimp, host), "");
}

TEST_F(GimpBridge, LayerWithAlphaAndNoSelectionMatchesShaderhostAndRepeatsWithLastValues) {
    const Pixels whole = Result("disc-whole.png");
    EXPECT_TRUE(whole.alpha);
    EXPECT_EQ(FirstDifference(whole, Load(*folder / "disc-host.png")), "");
    EXPECT_EQ(FirstDifference(Result("disc-last.png"), whole), "") << "the last style is not repeated";
}

TEST_F(GimpBridge, SelectionBesideTheLayerLeavesItUnchanged) {
    EXPECT_EQ(FirstDifference(Result("disc-missed.png"), Load(*folder / "disc.png")), "");
}

TEST_F(GimpBridge, MissingStyleIsOneClearErrorAndTheLayerIsUnchanged) {
    EXPECT_EQ(FirstDifference(Result("disc-missing.png"), Load(*folder / "disc.png")), "");
    const std::size_t at = gimpLog.find("Sheenova-Shader: ");
    ASSERT_NE(at, std::string::npos) << gimpLog;
    const std::string line = gimpLog.substr(at, gimpLog.find('\n', at) - at);
    EXPECT_NE(line.find("NoSuchStyle"), std::string::npos) << line;
}

TEST_F(GimpBridge, PixelsTheFilterLeavesKeepTheirValueAtTheLayersPrecision) {
    // The corner of the ellipse's bounds is not selected: its bytes come back as they were set.
    for (const std::string expected :
         {"precision u8: 18 52 86 shaded", "precision u16: 52 18 52 18 52 18 shaded",
          "precision float: 0 0 0 64 0 0 0 64 0 0 0 64 shaded"})
        EXPECT_NE(gimpLog.find(expected), std::string::npos) << expected << "\n" << gimpLog;
}

TEST_F(GimpBridge, WarningsReachGimpsMessagesAsWellAsStandardError) {
    const std::string warning = "warning: Height=500 is outside 1..100; 100 is used";
    EXPECT_NE(gimpLog.find("sheenova-shader: " + warning), std::string::npos) << gimpLog;
    EXPECT_NE(gimpLog.find("-Warning: " + warning), std::string::npos) << "GIMP's message\n" << gimpLog;
}

}  // namespace
