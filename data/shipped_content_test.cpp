// The shipped library, as the build delivers it beside the module: every style loads, keeps
// its values inside the editor's controls, names pictures that ship, renders and differs from the
// default; every texture tiles; every texture and environment picture gets its palette thumbnail; the
// style palette shows every shipped style on a first run; the themes group every style into one family
// with the pictures its styles use.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/rastra_loader.h"
#include "filter/style_fields.h"
#include "library/image_palette.h"
#include "library/palette_list.h"
#include "library/style_file.h"
#include "platform/profile_file.h"
#include "platform/ui_services.h"
#include "testdata/temp_folder.h"
#include "tools/objects.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = SHEENOVA_BIN_DIR;

// The files of a shipped folder with this extension, by name.
std::vector<std::string> Shipped(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kBin + "/" + folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == extension && name.rfind("Thumbnail", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Stem(const std::string& name) {
    return name.substr(0, name.rfind('.'));
}

// Pixels of a picture file: red, green, blue, alpha, rows from the top; empty when it cannot be read.
std::vector<uint8_t> Pixels(const std::string& path) {
    IMAGE colour, mask;
    const int loaded = LoadPictureFile(kBin, path, colour, &mask, 0, true);
    std::vector<uint8_t> rgba;
    if (loaded == 0) return rgba;
    for (int y = colour.Height() - 1; y >= 0; --y)
        for (int x = 0; x < colour.Width(); ++x) {
            const uint8_t* p = colour.Pixel(y, x);
            rgba.insert(rgba.end(), {p[2], p[1], p[0], loaded == 2 ? *mask.Pixel(y, x) : uint8_t(255)});
        }
    return rgba;
}

class ShippedContent : public testing::Test {
  protected:
    // Pixels of what `shaderhost apply OPTIONS INPUT OUTPUT` wrote; it must succeed without a word.
    std::vector<uint8_t> Apply(const std::string& options, const std::string& input,
                               const std::string& output) {
        const std::string command = kBin + "/shaderhost apply " + options + " '" + input + "' '" + output +
                                    "' 2>'" + (folder / "stderr") + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command << ": " << ReadFile(folder / "stderr");
        EXPECT_EQ(ReadFile(folder / "stderr"), "");
        return Pixels(output);
    }

    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    TempFolder folder;
};

TEST_F(ShippedContent, TheLibraryHasTheIssuesCounts) {
    EXPECT_GE(Shipped("Style", ".as").size(), 31u) << "the first seven and at least 24 more";
    EXPECT_GE(Shipped("Texture", ".png").size(), 12u);
    EXPECT_GE(Shipped("Foreground", ".png").size(), 6u);
}

TEST_F(ShippedContent, EveryStyleLoadsWithinItsControlsAndNamesShippedPictures) {
    for (const std::string& name : Shipped("Style", ".as")) {
        SCOPED_TRACE(name);
        StyleParameters style = DefaultStyleParameters();
        StyleFileClient client;
        ASSERT_TRUE(LoadStyleFile(kBin + "/Style/" + name, style, folder / "Shader.as", client));
        for (const StyleField& field : kStyleFields) {
            if (field.store != FieldStore::StyleFile || field.IsText() || field.minimum >= field.maximum)
                continue;
            const int32_t value = GetInteger(field, style);
            EXPECT_GE(value, field.minimum) << field.name;
            EXPECT_LE(value, field.maximum) << field.name;
        }
        // Pictures are named bare, so they come from the module's own folders wherever it is installed.
        for (auto [path, shippedFolder] :
             {std::pair{style.PathTexture, "Texture"}, {style.PathForeGround, "Foreground"}}) {
            if (path[0] == '\0') continue;
            EXPECT_EQ(std::string(path).find('/'), std::string::npos) << path;
            EXPECT_TRUE(fs::is_regular_file(kBin + "/" + shippedFolder + "/" + path)) << path;
        }
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShippedContent, EveryStyleRendersAndDiffersFromTheDefault) {
    // A small bold text on a transparent layer keeps the 36 runs quick.
    const uint8_t black[3] = {0, 0, 0};
    const objects::Layer text = objects::Draw(objects::BoldTextObject(72, 40), 72, 40, black, black);
    IMAGE colour, mask;
    colour.Create(text.width, text.height, 24);
    mask.Create(text.width, text.height, 8);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            uint8_t* p = colour.Pixel(text.height - 1 - y, x);
            p[0] = p[1] = p[2] = 0;
            *mask.Pixel(text.height - 1 - y, x) = text.At(x, y)[3];
        }
    const std::string input = folder / "text.png";
    ASSERT_EQ(SavePictureFile(kBin, input, colour, &mask, 0, 0), 1);

    auto apply = [&](const std::string& options, const std::string& output) {
        return Apply(options, input, output);
    };
    const std::vector<uint8_t> original = Pixels(input);
    const std::vector<uint8_t> plain = apply("", folder / "default.png");
    ASSERT_EQ(plain.size(), original.size());
    for (const std::string& name : Shipped("Style", ".as")) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> shaded = apply("--style " + name, folder / (Stem(name) + ".png"));
        ASSERT_EQ(shaded.size(), original.size());
        EXPECT_NE(shaded, original) << "the style shades the text";
        EXPECT_NE(shaded, plain) << "the style differs from the default";
    }
}

TEST_F(ShippedContent, EveryStyleShadesTheDemoObjectAlikeOnEveryThreadCount) {
    const std::string object = std::string(SHEENOVA_BIN_DIR) + "/../demo/Object.png";
    for (const std::string& name : Shipped("Style", ".as")) {
        SCOPED_TRACE(name);
        const std::string output = folder / (Stem(name) + ".png");
        const std::vector<uint8_t> one = Apply("--threads 1 --style " + name, object, output);
        ASSERT_FALSE(one.empty());
        for (const char* threads : {"2", "7"})
            EXPECT_TRUE(Apply(std::string("--threads ") + threads + " --style " + name, object, output) ==
                        one)
                << threads << " threads";
    }
}

TEST_F(ShippedContent, EveryTextureTiles) {
    // Across the seam (last column to first, last row to first) a texture changes no more than between
    // neighbours inside it.
    for (const std::string& name : Shipped("Texture", ".png")) {
        SCOPED_TRACE(name);
        IMAGE picture;
        ASSERT_EQ(LoadPictureFile(kBin, kBin + "/Texture/" + name, picture, nullptr, 0, true), 1);
        const int w = picture.Width(), h = picture.Height();
        auto at = [&](int x, int y, int c) { return int(picture.Pixel(y, x)[c]); };
        double seamX = 0, insideX = 0, seamY = 0, insideY = 0;
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c) {
                seamX += std::abs(at(w - 1, y, c) - at(0, y, c));
                insideX += std::abs(at(w / 2 - 1, y, c) - at(w / 2, y, c));
            }
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                seamY += std::abs(at(x, h - 1, c) - at(x, 0, c));
                insideY += std::abs(at(x, h / 2 - 1, c) - at(x, h / 2, c));
            }
        EXPECT_LE(seamX, insideX * 1.5 + 3.0 * h) << "left and right edges";
        EXPECT_LE(seamY, insideY * 1.5 + 3.0 * w) << "top and bottom edges";
    }
}

TEST_F(ShippedContent, EveryTextureAndEnvironmentGetsItsPaletteThumbnail) {
    for (const char* kind : {"Texture", "Foreground"}) {
        SCOPED_TRACE(kind);
        // The palettes write their thumbnail caches into their folder: work on a copy.
        const std::string copy = folder / kind;
        fs::create_directories(copy);
        const std::vector<std::string> names = Shipped(kind, ".png");
        for (const std::string& name : names)
            fs::copy_file(kBin + "/" + kind + "/" + name, copy + "/" + name);
        char bound[kPathBufferSize] = "";
        ImagePalette palette;
        palette.InitImage(folder / "Shader.as", copy, kind, bound, 1, 52, kStringPaletteNone,
                          kStringPaletteInvalid, 24, kBin);
        palette.Load(folder / "Shader.as", false);
        ASSERT_EQ(palette.Count(), int(names.size()) + 1) << "\"None\" and every picture";
        for (int i = 1; i < palette.Count(); ++i) {
            SCOPED_TRACE(palette.GetFileName(i));
            EXPECT_EQ(palette.State(i), kItemExists);
            EXPECT_TRUE(fs::is_regular_file(palette.CachePath(i)));
            IMAGE& thumbnail = *palette.GetThumbnail(i);
            ASSERT_EQ(thumbnail.Width(), 24);
            // The picture shows: a range of values inside the frame, not black, not the bare checkerboard.
            int low = 255, high = 0, checker = 0;
            for (int y = 1; y < 23; ++y)
                for (int x = 1; x < 23; ++x) {
                    const uint8_t* p = thumbnail.Pixel(y, x);
                    low = std::min<int>(low, p[1]);
                    high = std::max<int>(high, p[1]);
                    checker += (p[0] == p[1] && p[1] == p[2] && (p[1] == 192 || p[1] == 255));
                }
            EXPECT_GT(high, 40);
            EXPECT_GT(high - low, 8);
            EXPECT_LT(checker, 22 * 22 / 2);
        }
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShippedContent, FirstRunStylePaletteShowsEveryShippedStyle) {
    // No list stored yet: the palette lists the Style folder, up to the editor's 51 items.
    PaletteList palette;
    palette.Init(folder / "Shader.as", kBin + "/Style", "as", "STYLE", 0, 51, 0, kStringPaletteInvalid);
    palette.Load(folder / "Shader.as", false);
    const std::vector<std::string> names = Shipped("Style", ".as");
    ASSERT_LE(names.size(), 51u) << "the palette would drop styles";
    ASSERT_EQ(palette.Count(), int(names.size()));
    std::vector<std::string> shown;
    for (int i = 0; i < palette.Count(); ++i)
        shown.push_back(palette.GetItemText(i));
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected;
    for (const std::string& name : names)
        expected.push_back(Stem(name));
    EXPECT_EQ(shown, expected);
}

TEST_F(ShippedContent, EveryStyleIsInOneThemeWithThePicturesItUses) {
    const std::vector<std::string> themes = Shipped("Style", ".ass");
    EXPECT_GE(themes.size(), 6u);
    std::vector<std::string> grouped;
    for (const std::string& theme : themes) {
        SCOPED_TRACE(theme);
        const std::string file = kBin + "/Style/" + theme;
        // Loaded as the editor loads a theme: the bare names are files of the installed folders.
        PaletteList palette;
        palette.Init(folder / "Shader.as", kBin + "/Style", "as", "STYLE", 0, 51, 0, kStringPaletteInvalid);
        palette.Load(file, true);
        ASSERT_GT(palette.Count(), 0);
        EXPECT_EQ(palette.Current(), 0);
        platform::ProfileDocument document;
        ASSERT_TRUE(document.Load(file));
        // The pictures each image list holds (after its "None" entry), all of them shipped.
        auto listed = [&](const std::string& section) {
            std::vector<std::string> names;
            const int count = document.GetInt(section, "NumImage", -1);
            EXPECT_EQ(document.GetString(section, "Path1", "-"), "");
            for (int i = 2; i <= count; ++i) {
                names.push_back(document.GetString(section, palette::PathKey(i), ""));
                EXPECT_TRUE(fs::is_regular_file(
                    kBin + "/" + (section == "TEXTURE" ? "Texture" : "Foreground") + "/" + names.back()))
                    << names.back();
            }
            return names;
        };
        const std::vector<std::string> textures = listed("TEXTURE"), environments = listed("FOREGROUND");
        for (int i = 0; i < palette.Count(); ++i) {
            SCOPED_TRACE(palette.GetPath(i));
            ASSERT_EQ(palette.State(i), kItemExists);
            grouped.push_back(palette.GetFileName(i));
            StyleParameters style = DefaultStyleParameters();
            StyleFileClient client;
            ASSERT_TRUE(LoadStyleFile(palette.GetPath(i), style, folder / "Shader.as", client));
            // A list of only "None" is no list: the palette then shows its whole folder.
            for (auto [path, names] :
                 {std::pair{style.PathTexture, &textures}, {style.PathForeGround, &environments}})
                if (path[0] != '\0' && !names->empty()) {
                    EXPECT_NE(std::find(names->begin(), names->end(), path), names->end()) << path;
                }
        }
    }
    std::sort(grouped.begin(), grouped.end());
    EXPECT_EQ(grouped, Shipped("Style", ".as")) << "every style in exactly one theme";
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
