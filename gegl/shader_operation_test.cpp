// The GEGL operations as users meet them: Debian's `gegl` command finds the module in the user's GEGL
// plug-in folder ($XDG_DATA_HOME/gegl-0.4/plug-ins, so GEGL's own operations stay in sight) and gives
// the pixels `shaderhost apply` gives for the same picture, style and keys; a graph with a mask on the
// aux pad gives what --selection gives; the properties are the field table's keys.
#include <gegl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gegl/key_properties.h"
#include "host/host_picture.h"
#include "host/picture_files.h"
#include "host/style_keys.h"
#include "testdata/temp_folder.h"

namespace {

namespace fs = std::filesystem;
const std::string kBin = SHEENOVA_BIN_DIR;

// Runs a shell command line with the user's GEGL folder in `data`; its exit status, and what it said.
int Shell(const std::string& data, const std::string& command, std::string* said = nullptr) {
    const std::string log = data + "/said.txt";
    const int status =
        std::system(("XDG_DATA_HOME='" + data + "' " + command + " >'" + log + "' 2>&1").c_str());
    if (said) *said = ReadFile(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A picture as four bytes a pixel, alpha 255 where the file has none (GEGL always adds it).
std::vector<uint8_t> Rgba(const std::string& path, int* width = nullptr) {
    HostPicture p;
    std::string error;
    if (!ReadPicture(kBin, path, p, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    if (width) *width = p.width;
    std::vector<uint8_t> rgba;
    for (std::size_t i = 0; i < p.pixels.size(); i += p.planes) {
        rgba.insert(rgba.end(), &p.pixels[i], &p.pixels[i] + 3);
        rgba.push_back(p.planes == 4 ? p.pixels[i + 3] : 255);
    }
    return rgba;
}

// The number of pixels that differ, and where the first one is.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    int count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0 && count++ == 0) first = i / 4;
    if (count == 0) return "";
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % width) + ", " +
           std::to_string(first / width) + ")";
}

struct GeglOperation : testing::Test {
    TempFolder temp;
    std::string data = temp / "data";

    void SetUp() override {
        fs::create_directories(data + "/gegl-0.4/plug-ins");
        fs::create_symlink(kBin + "/sheenova-shader.so", data + "/gegl-0.4/plug-ins/sheenova-shader.so");
    }
    // A picture written from `picture`, with or without transparency.
    std::string Picture(const std::string& name, const HostPicture& picture) {
        std::string error;
        EXPECT_TRUE(WritePictureAtomically(kBin, temp / name, picture, error)) << error;
        return temp / name;
    }
};

// A 90 x 60 layer: a blue word-like bar with soft (half-covered) edges on transparency, or the same
// over white without transparency.
HostPicture Layer(bool transparency) {
    HostPicture p;
    p.width = 90;
    p.height = 60;
    p.planes = transparency ? 4 : 3;
    p.transparency = transparency;
    p.pixels.assign(std::size_t(p.width) * p.height * p.planes, 255);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int inside = (x >= 15 && x < 75 && y >= 18 && y < 42) ? 255 : 0;
            const int edge =
                (x == 14 || x == 75 || y == 17 || y == 42) && x >= 14 && x <= 75 && y >= 17 && y <= 42;
            const int a = edge ? 128 : inside;
            uint8_t* px = p.Pixel(x, y);
            if (transparency) {
                px[0] = 30, px[1] = 60, px[2] = 200, px[3] = uint8_t(a);
            } else if (a) {
                px[0] = 30, px[1] = 60, px[2] = 200;
            }
        }
    return p;
}

TEST_F(GeglOperation, TheGeglCommandGivesShaderhostsPixels) {
    const std::string rgba = Picture("layer.png", Layer(true));
    const std::string rgb = Picture("flat.png", Layer(false));
    struct Case {
        const char* what;
        std::string input;
        std::string properties;  // for gegl
        std::string options;     // for shaderhost
    };
    const Case cases[] = {
        {"RGBA layer, Gold, a key on top", rgba, "style=Gold height=40", "--style Gold --set Height=40"},
        {"RGB picture", rgb, "style=Chrome", "--style Chrome"},
        {"textured style", rgba, "style=Wood", "--style Wood"},
        {"soft edges melting on a coloured layer", rgba, "style=Gold base=30", "--style Gold --set Base=30"},
        // The operation grows by the whole reach; --expand auto by what the object needs past each edge,
        // which is the whole reach when the object is the whole picture.
        {"grown by the shadows' reach", rgb, "style=Stone grow=true", "--style Stone --expand auto"},
        {"no style: the defaults, one picture key", rgba, "pathtexture=Granite.png",
         "--set PathTexture=Granite.png"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string viaGegl = temp / ("gegl" + std::to_string(n) + ".png");
        const std::string viaHost = temp / ("host" + std::to_string(n++) + ".png");
        std::string said;
        ASSERT_EQ(
            Shell(data, "gegl '" + c.input + "' -o '" + viaGegl + "' -- sheenova:shader " + c.properties,
                  &said),
            0)
            << said;
        EXPECT_EQ(said.find("sheenova:shader:"), std::string::npos) << said;
        ASSERT_EQ(Shell(data, "'" + kBin + "/shaderhost' apply " + c.options + " '" + c.input + "' '" +
                                  viaHost + "'"),
                  0);
        int width = 0;
        const std::vector<uint8_t> expected = Rgba(viaHost, &width);
        EXPECT_EQ(Differences(Rgba(viaGegl), expected, width), "");
        EXPECT_NE(Rgba(c.input), expected) << "the filter changed the picture";
    }
}

TEST_F(GeglOperation, AFailureIsSaidAndLeavesThePictureAsItWas) {
    const std::string input = Picture("layer.png", Layer(true));
    std::string said;
    EXPECT_EQ(
        Shell(data, "gegl '" + input + "' -o '" + temp / "out.png" + "' -- sheenova:shader style=NoSuchStyle",
              &said),
        0);
    EXPECT_NE(said.find("sheenova:shader: no style 'NoSuchStyle'"), std::string::npos) << said;
    EXPECT_EQ(Rgba(temp / "out.png"), Rgba(input));
}

// Through GEGL's own API, as GIMP drives an operation: the mask on the aux pad, and the property table.
// GEGL loads its modules once a process, from the folder of the first start.
struct GeglApi : GeglOperation {
    static void SetUpTestSuite() {
        static TempFolder modules;
        fs::create_directories(modules / "gegl-0.4/plug-ins");
        fs::create_symlink(kBin + "/sheenova-shader.so", modules / "gegl-0.4/plug-ins/sheenova-shader.so");
        setenv("XDG_DATA_HOME", modules.Path().c_str(), 1);
        gegl_init(nullptr, nullptr);
    }
};

TEST_F(GeglApi, AMaskOnTheAuxPadIsTheSelection) {
    HostPicture photo = Layer(false);
    HostPicture mask;
    mask.width = photo.width;
    mask.height = photo.height;
    mask.planes = 3;
    mask.pixels.assign(std::size_t(mask.width) * mask.height * 3, 0);
    for (int y = 10; y < 50; ++y)
        for (int x = 20; x < 60; ++x)
            std::fill_n(mask.Pixel(x, y), 3, uint8_t(x < 40 ? 255 : 90));
    const std::string photoPath = Picture("photo.png", photo), maskPath = Picture("mask.png", mask);

    GeglNode* graph = gegl_node_new();
    GeglNode* load = gegl_node_new_child(graph, "operation", "gegl:load", "path", photoPath.c_str(), nullptr);
    GeglNode* loadMask =
        gegl_node_new_child(graph, "operation", "gegl:load", "path", maskPath.c_str(), nullptr);
    GeglNode* shade =
        gegl_node_new_child(graph, "operation", "sheenova:shader-masked", "style", "Gold", nullptr);
    const std::string viaGegl = temp / "gegl.png";
    GeglNode* save = gegl_node_new_child(graph, "operation", "gegl:png-save", "path", viaGegl.c_str(),
                                         "bitdepth", 8, nullptr);
    gegl_node_link_many(load, shade, save, nullptr);
    gegl_node_connect_to(loadMask, "output", shade, "aux");
    gegl_node_process(save);
    g_object_unref(graph);

    const std::string viaHost = temp / "host.png";
    ASSERT_EQ(Shell(data, "'" + kBin + "/shaderhost' apply --style Gold --selection '" + maskPath + "' '" +
                              photoPath + "' '" + viaHost + "'"),
              0);
    EXPECT_EQ(Differences(Rgba(viaGegl), Rgba(viaHost), photo.width), "");
    EXPECT_NE(Rgba(viaHost), Rgba(photoPath)) << "the filter changed the picture";
}

TEST_F(GeglApi, EveryKeyOfTheFieldTableIsAPropertyWithItsRangeAndTheStylesValueAsDefault) {
    ASSERT_TRUE(gegl_has_operation("sheenova:shader"));
    guint count = 0;
    GParamSpec** specs = gegl_operation_list_properties("sheenova:shader", &count);
    std::vector<std::string> names;
    for (guint i = 0; i < count; ++i)
        names.push_back(specs[i]->name);
    EXPECT_NE(std::find(names.begin(), names.end(), "style"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "grow"), names.end());
    for (const StyleField* field : SettableFields()) {
        SCOPED_TRACE(field->name);
        std::string name = field->name;
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        GParamSpec* spec = nullptr;
        for (guint i = 0; i < count; ++i)
            if (name == specs[i]->name) spec = specs[i];
        ASSERT_NE(spec, nullptr) << "no property " << name;
        EXPECT_STREQ(g_param_spec_get_nick(spec), field->name);
        EXPECT_NE(std::string(g_param_spec_get_blurb(spec)).find(field->description), std::string::npos);
        if (field->IsText()) {
            EXPECT_TRUE(G_IS_PARAM_SPEC_STRING(spec));
            continue;
        }
        ASSERT_TRUE(G_IS_PARAM_SPEC_INT(spec));
        const GParamSpecInt* range = G_PARAM_SPEC_INT(spec);
        EXPECT_EQ(range->maximum, field->maximum);
        // One below the range, the default, keeps the style's value.
        const int below = field->minimum == style_field_rows::kIntMin ? -1 : field->minimum - 1;
        EXPECT_EQ(range->minimum, below);
        EXPECT_EQ(range->default_value, below);
        EXPECT_NE(
            std::string(g_param_spec_get_blurb(spec)).find(std::to_string(below) + ": the style's value"),
            std::string::npos);
    }
    g_free(specs);
    EXPECT_EQ(std::size_t(count), SettableFields().size() + 2);
}

}  // namespace
