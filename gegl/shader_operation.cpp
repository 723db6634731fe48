// The filter as GEGL operations: "sheenova:shader" shades the input's object (its transparency, or the
// whole picture), "sheenova:shader-masked" takes the object from a grey mask on its aux pad. Both run the
// filter module as shaderhost does, on 8-bit R'G'B'A (GEGL converts around them), so a GEGL graph, GIMP's
// filters and `shaderhost apply` give the same pixels. The relief needs the whole object: the operations
// ask for the whole input and keep the whole output in GEGL's cache.
#include <dlfcn.h>
#include <gegl-plugin.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gegl/key_properties.h"
#include "host/bridge_run.h"
#include "host/canvas.h"
#include "host/host_session.h"
#include "host/plugin_module.h"
#include "host/program_folder.h"
#include "host/style_descriptor.h"
#include "platform/paths.h"

namespace {

// The module is run on 8-bit non-linear RGBA; the aux mask is read as one 8-bit grey byte a pixel,
// which ReadInput stores as the picture's selection.
constexpr const char* kPixelFormat = "R'G'B'A u8";
constexpr const char* kMaskFormat = "Y' u8";

// GObject property ids start at 1; the key properties follow the two fixed ones, so the key at
// index i of KeyProperties has id kFirstKeyProperty + i, as InstallProperties, SetProperty and
// GetProperty all assume.
enum PropertyId : guint { kPropertyStyle = 1, kPropertyGrow, kFirstKeyProperty };

// What the properties hold; owned by the operation's instance.
struct Settings {
    std::string style;
    bool grow = false;
    // Both vectors are indexed like KeyProperties; a text key uses only texts and a number key
    // only numbers.
    std::vector<int32_t> numbers = std::vector<int32_t>(KeyProperties().size());
    std::vector<std::string> texts = std::vector<std::string>(KeyProperties().size());
};

// The module, loaded once per process and kept: hosts load operations once and run them often.
struct LoadedModule {
    std::string folder;
    PluginModule module;
    std::string error;
    bool loaded = false;
};

// The load runs once, on the first call from any thread; a failed load is not retried, and its
// error is returned by every later ChosenStyle.
LoadedModule& Module() {
    static LoadedModule m;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info{};
        std::string beside = ".";
        // dladdr on one of this library's own functions gives the path of the shared object
        // holding this code, so the bridge folder is looked up beside it; without a path the
        // current folder is used.
        if (dladdr(reinterpret_cast<void*>(&Module), &info) && info.dli_fname)
            beside = ModuleFolder(info.dli_fname);
        m.folder = BridgeLibraryFolder(beside);
        m.loaded = m.module.Load(platform::JoinPath(m.folder, "shader.8bf"), m.error);
    });
    return m;
}

// Each operation keeps its settings on itself; GObject deletes them with the operation.
GQuark SettingsQuark() {
    static const GQuark quark = g_quark_from_static_string("sheenova-shader-settings");
    return quark;
}

Settings& SettingsOf(GObject* object) {
    // Init attaches a Settings to each instance of the two types registered here, which are the
    // only ones these callbacks are installed on.
    return *static_cast<Settings*>(g_object_get_qdata(object, SettingsQuark()));
}

// The style the properties ask for, as the module receives it; false with a one-line error.
bool ChosenStyle(const Settings& s, DescriptorItems& items, StyleParameters& parameters, std::string& error) {
    const LoadedModule& m = Module();
    if (!m.loaded) {
        error = m.error;
        return false;
    }
    // Only properties away from their style value add a line, under the field's own name rather
    // than the lower-case property name: with height set to 40 and nothing else, lines holds
    // Height=40 and a newline, and the style keeps all its other values.
    std::string lines;
    const std::vector<KeyProperty>& keys = KeyProperties();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (std::string line = SettingLine(keys[i], s.numbers[i], s.texts[i]); !line.empty())
            lines += line + "\n";
    std::vector<std::string> warnings;
    // Warnings from ScriptStyle are logged but do not fail the render; only its false result does.
    if (!ScriptStyle(m.folder, s.style, lines, items, warnings, error, &parameters)) return false;
    for (const std::string& warning : warnings)
        g_warning("sheenova:shader: %s", warning.c_str());
    return true;
}

// Margins the shadows need when the operation grows its output, else none.
Margins GrownMargins(const Settings& s, const GeglRectangle& input) {
    // No margins means BoundingBox returns the input box itself; a style that cannot be resolved
    // also gives none, and Shade then reports its error.
    if (!s.grow || input.width <= 0 || input.height <= 0) return {};
    DescriptorItems items;
    StyleParameters parameters;
    std::string error;
    if (!ChosenStyle(s, items, parameters, error)) return {};
    return ShadowMargins(parameters, input.width, input.height);
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec*) {
    Settings& s = SettingsOf(object);
    if (id == kPropertyStyle) {
        const char* text = g_value_get_string(value);
        s.style = text ? text : "";
    } else if (id == kPropertyGrow) {
        s.grow = g_value_get_boolean(value);
    } else if (const std::size_t i = id - kFirstKeyProperty; i < s.numbers.size()) {
        if (KeyProperties()[i].field->IsText()) {
            const char* text = g_value_get_string(value);
            s.texts[i] = text ? text : "";
        } else {
            s.numbers[i] = g_value_get_int(value);
        }
    }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec*) {
    const Settings& s = SettingsOf(object);
    if (id == kPropertyStyle) {
        g_value_set_string(value, s.style.c_str());
    } else if (id == kPropertyGrow) {
        g_value_set_boolean(value, s.grow);
    } else if (const std::size_t i = id - kFirstKeyProperty; i < s.numbers.size()) {
        if (KeyProperties()[i].field->IsText())
            g_value_set_string(value, s.texts[i].c_str());
        else
            g_value_set_int(value, s.numbers[i]);
    }
}

void InstallProperties(GObjectClass* object) {
    // With G_PARAM_CONSTRUCT every property is set to its default as the instance is built, so
    // Settings starts from the style values rather than the zeros its vectors were made with.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | GEGL_PARAM_PAD_INPUT);
    g_object_class_install_property(
        object, kPropertyStyle,
        g_param_spec_string("style", "Style",
                            "A style's name (your own styles first, then the shipped ones) or a style file's "
                            "path; empty for the defaults",
                            "", flags));
    g_object_class_install_property(
        object, kPropertyGrow,
        g_param_spec_boolean("grow", "Grow for shadows",
                             "Enlarge the output by the reach of the cast shadows on every side", FALSE,
                             flags));
    const std::vector<KeyProperty>& keys = KeyProperties();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyProperty& k = keys[i];
        GParamSpec* spec =
            k.field->IsText()
                ? g_param_spec_string(k.name.c_str(), k.field->name, k.description.c_str(), "", flags)
                : gegl_param_spec_int(k.name.c_str(), k.field->name, k.description.c_str(), k.minimum,
                                      k.maximum, k.styleValue, k.minimum, k.uiMaximum, 1.0, flags);
        g_object_class_install_property(object, guint(kFirstKeyProperty + i), spec);
    }
}

void Prepare(GeglOperation* operation) {
    // Each format is taken in the input's own colour space, so the conversion GEGL inserts changes
    // the pixel encoding and keeps the input's space.
    const Babl* space = gegl_operation_get_source_space(operation, "input");
    gegl_operation_set_format(operation, "input", babl_format_with_space(kPixelFormat, space));
    if (GEGL_IS_OPERATION_COMPOSER(operation))
        gegl_operation_set_format(operation, "aux", babl_format_with_space(kMaskFormat, space));
    gegl_operation_set_format(operation, "output", babl_format_with_space(kPixelFormat, space));
}

GeglRectangle InputBox(GeglOperation* operation) {
    const GeglRectangle* box = gegl_operation_source_get_bounding_box(operation, "input");
    // With nothing connected to the input pad the box is empty, which makes Shade return at once
    // and BoundingBox grow nothing.
    return box ? *box : GeglRectangle{0, 0, 0, 0};
}

GeglRectangle BoundingBox(GeglOperation* operation) {
    GeglRectangle box = InputBox(operation);
    const Margins m = GrownMargins(SettingsOf(G_OBJECT(operation)), box);
    // The margins widen the box on every side: a 90 x 60 input at the origin with 8-pixel margins
    // gives (-8, -8) and 106 x 76.
    return {box.x - m.left, box.y - m.top, box.width + m.left + m.right, box.height + m.top + m.bottom};
}

// Whatever region is asked for, the whole input is required, because the relief depends on the
// whole object.
GeglRectangle WholeInput(GeglOperation* operation, const gchar*, const GeglRectangle*) {
    return InputBox(operation);
}

// The whole output is cached, so one render of the whole input serves every region asked for
// later.
GeglRectangle WholeOutput(GeglOperation* operation, const GeglRectangle*) {
    return BoundingBox(operation);
}

// The module's progress callback takes no user data, so the running operation is passed through
// this per-thread pointer, set only for the length of session.Run.
thread_local GeglOperation* running = nullptr;

void Progress(int32_t done, int32_t total) {
    // A total of 0 is skipped, which avoids a division by zero; 25 of 100 reports 0.25.
    if (running && total > 0) gegl_operation_progress(running, double(done) / total, const_cast<char*>(""));
}

// Reads the input (and the mask) into a host picture as shaderhost holds a picture file: three planes
// when the input has no transparency, four otherwise.
HostPicture ReadInput(GeglOperation* operation, GeglBuffer* input, GeglBuffer* aux,
                      const GeglRectangle& box) {
    const Babl* source = gegl_operation_get_source_format(operation, "input");
    HostPicture picture;
    picture.width = box.width;
    picture.height = box.height;
    // Without a known source format the input is treated as transparent; the input is always
    // fetched as four bytes a pixel, and a picture without transparency keeps the first three of
    // each.
    picture.transparency = !source || babl_format_has_alpha(source);
    picture.planes = picture.transparency ? 4 : 3;
    std::vector<uint8_t> rgba(std::size_t(box.width) * box.height * 4);
    gegl_buffer_get(input, &box, 1.0, gegl_operation_get_format(operation, "input"), rgba.data(),
                    GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    if (picture.transparency) {
        picture.pixels = std::move(rgba);
    } else {
        picture.pixels.resize(std::size_t(box.width) * box.height * 3);
        for (std::size_t i = 0, n = std::size_t(box.width) * box.height; i < n; ++i)
            std::memcpy(&picture.pixels[i * 3], &rgba[i * 4], 3);
    }
    if (aux) {
        // The selection holds one byte a pixel over the same box, read in the grey format Prepare
        // set on the aux pad.
        picture.selection.resize(std::size_t(box.width) * box.height);
        gegl_buffer_get(aux, &box, 1.0, gegl_operation_get_format(operation, "aux"), picture.selection.data(),
                        GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    }
    return picture;
}

void WriteOutput(GeglOperation* operation, GeglBuffer* output, const HostPicture& picture,
                 const GeglRectangle& box) {
    std::vector<uint8_t> rgba;
    const uint8_t* pixels = picture.pixels.data();
    // A three-plane result gets an opaque alpha of 255, since the output pad takes four bytes a
    // pixel.
    if (picture.planes == 3) {
        rgba.resize(std::size_t(picture.width) * picture.height * 4);
        for (std::size_t i = 0, n = std::size_t(picture.width) * picture.height; i < n; ++i) {
            std::memcpy(&rgba[i * 4], &picture.pixels[i * 3], 3);
            rgba[i * 4 + 3] = 255;
        }
        pixels = rgba.data();
    }
    // The box is the input box or, after growing, the larger one starting at the shifted origin.
    gegl_buffer_set(output, &box, 0, gegl_operation_get_format(operation, "output"), pixels,
                    GEGL_AUTO_ROWSTRIDE);
}

// One render of the whole input. A failure is reported through GLib's log and leaves the input as the
// output, so that a host shows the picture unchanged rather than nothing.
gboolean Shade(GeglOperation* operation, GeglBuffer* input, GeglBuffer* aux, GeglBuffer* output) {
    const GeglRectangle box = InputBox(operation);
    // Without an input or with an empty box nothing is written and FALSE is returned.
    if (!input || box.width <= 0 || box.height <= 0) return FALSE;
    const Settings& s = SettingsOf(G_OBJECT(operation));
    DescriptorItems items;
    StyleParameters style;
    std::string error;
    bool shaded = ChosenStyle(s, items, style, error);
    HostPicture picture = ReadInput(operation, input, aux, box);
    GeglRectangle out = box;
    if (shaded && s.grow) {
        // Sizes stay measured against the picture as it was, as with shaderhost's --expand.
        const Margins m = ShadowMargins(style, box.width, box.height);
        if (!m.Empty()) {
            // A style whose ModeSize is 0 gets FixSize from the unexpanded width and height and
            // ModeSize 2, and its descriptor is made again, since items came from the style before
            // this change.
            if (style.ModeSize == 0) {
                style.FixSize = ReferenceSize(style, box.width, box.height);
                style.ModeSize = 2;
                items = StyleDescriptor(style);
            }
            // A failed expansion goes to the error path below, which copies the input unchanged.
            shaded = ExpandCanvas(picture, m, Colour{}, error);
            // The output starts left of and above the input by the margins, matching BoundingBox.
            out = {box.x - m.left, box.y - m.top, picture.width, picture.height};
        }
    }
    if (shaded) {
        HostSession session(Module().module.EntryPoint());
        session.SetPicture(&picture);
        session.Record().progressProc = Progress;
        running = operation;
        // A descriptor that cannot be set counts as kPiErrMemoryFull, so it is reported like a
        // failed run.
        const int16_t result = session.SetDescriptor(items, kPiPlaySilent) ? session.Run() : kPiErrMemoryFull;
        running = nullptr;
        if (result != 0) error = RunResultText(result);
        shaded = result == 0;
    }
    if (!shaded) {
        g_warning("sheenova:shader: %s; the picture is left unchanged", error.c_str());
        // Only the input box is copied, and FALSE tells GEGL the process failed.
        gegl_buffer_copy(input, &box, GEGL_ABYSS_NONE, output, &box);
        return FALSE;
    }
    WriteOutput(operation, output, picture, out);
    return TRUE;
}

gboolean ProcessFilter(GeglOperation* operation, GeglBuffer* input, GeglBuffer* output, const GeglRectangle*,
                       gint) {
    return Shade(operation, input, nullptr, output);
}

gboolean ProcessMasked(GeglOperation* operation, GeglBuffer* input, GeglBuffer* aux, GeglBuffer* output,
                       const GeglRectangle*, gint) {
    return Shade(operation, input, aux, output);
}

void Init(GTypeInstance* instance, gpointer) {
    // The Settings are allocated per instance and freed by the destroy notify when the qdata is
    // dropped with the object.
    g_object_set_qdata_full(G_OBJECT(instance), SettingsQuark(), new Settings,
                            [](gpointer settings) { delete static_cast<Settings*>(settings); });
}

void CommonClassInit(GObjectClass* object, GeglOperationClass* operation) {
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    InstallProperties(object);
    operation->prepare = Prepare;
    operation->get_bounding_box = BoundingBox;
    operation->get_required_for_output = WholeInput;
    operation->get_cached_region = WholeOutput;
    operation->threaded = FALSE;  // the module shares the work out over its own threads
}

constexpr const char* kDescription =
    "Turns the object (the layer's transparency, or the whole picture) into a relief and shades it as a "
    "lit surface with a style";

void FilterClassInit(gpointer klass, gpointer) {
    CommonClassInit(G_OBJECT_CLASS(klass), GEGL_OPERATION_CLASS(klass));
    GEGL_OPERATION_FILTER_CLASS(klass)->process = ProcessFilter;
    // The gimp: keys place this filter in GIMP's menu; the masked operation sets no menu keys.
    gegl_operation_class_set_keys(GEGL_OPERATION_CLASS(klass), "name", "sheenova:shader", "title",
                                  "Sheenova-Shader", "categories", "light", "description", kDescription,
                                  "gimp:menu-path", "<Image>/Filters/Light and Shadow", "gimp:menu-label",
                                  "Sheenova-Shader...", nullptr);
}

void MaskedClassInit(gpointer klass, gpointer) {
    CommonClassInit(G_OBJECT_CLASS(klass), GEGL_OPERATION_CLASS(klass));
    GEGL_OPERATION_COMPOSER_CLASS(klass)->process = ProcessMasked;
    gegl_operation_class_set_keys(GEGL_OPERATION_CLASS(klass), "name", "sheenova:shader-masked", "title",
                                  "Sheenova-Shader (mask)", "categories", "light", "description",
                                  "Sheenova-Shader with the object taken from a grey mask on the aux input "
                                  "(white is the object)",
                                  nullptr);
}

void Register(GTypeModule* module, GType parent, const char* name, GClassInitFunc classInit) {
    GTypeQuery query;
    // The new types add no class or instance fields of their own, so the parent's sizes are used;
    // the settings live in qdata instead.
    g_type_query(parent, &query);
    const GTypeInfo info = {guint16(query.class_size),    nullptr, nullptr, classInit, nullptr, nullptr,
                            guint16(query.instance_size), 0,       Init,    nullptr};
    gegl_module_register_type(module, parent, name, &info, GTypeFlags(0));
}

const GeglModuleInfo kModuleInfo = {GEGL_MODULE_ABI_VERSION};

}  // namespace

extern "C" {

G_MODULE_EXPORT const GeglModuleInfo* gegl_module_query(GTypeModule*) {
    return &kModuleInfo;
}

G_MODULE_EXPORT gboolean gegl_module_register(GTypeModule* module) {
    // Both types share Init and CommonClassInit and differ only in the parent class, the process
    // function and the keys.
    Register(module, GEGL_TYPE_OPERATION_FILTER, "SheenovaShader", FilterClassInit);
    Register(module, GEGL_TYPE_OPERATION_COMPOSER, "SheenovaShaderMasked", MaskedClassInit);
    return TRUE;
}
}
