// The GIMP bridge: a GIMP 2.10 plug-in program that hosts the filter module as shaderhost does. It
// registers one procedure in the menu the module's property list names, hands the module the layer and
// the selection, and writes the result back as one undo step.
#include <libgimp/gimp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gimp/layer_pixels.h"
#include "host/bridge_run.h"
#include "host/descriptor_text.h"
#include "host/host_session.h"
#include "host/program_folder.h"
#include "platform/paths.h"

namespace {

// The procedure's PDB name, which also keys the data GIMP keeps between runs (KeptDescriptor and
// Keep), so the last style follows this procedure.
constexpr char kProcedure[] = "plug-in-sheenova-shader";

// Loads the module file from the bridge's library folder; false leaves a one-line reason in
// `error`.
bool LoadModule(PluginModule& module, const std::string& folder, std::string& error) {
    return module.Load(platform::JoinPath(folder, "shader.8bf"), error);
}

// GimpParamDef holds its texts as gchar*; GIMP only reads them.
gchar* Text(const char* text) {
    return const_cast<gchar*>(text);
}

void Query() {
    PluginModule module;
    std::string error;
    // Without a loadable module there is no name or category to register, so the procedure stays
    // out of the PDB and only standard error tells why.
    if (!LoadModule(module, BridgeLibraryFolder(ProgramFolder()), error)) {
        g_printerr("sheenova-shader: %s; the filter is not registered\n", error.c_str());
        return;
    }
    const std::string name = module.Text(kPiPropName);
    const std::string category = module.Text(kPiPropCategory);
    // The menu title is the module's name with its trailing dots removed, e.g. "Shader..." becomes
    // "Shader".
    std::string title = name;
    while (!title.empty() && title.back() == '.')
        title.pop_back();

    // Static because GIMP reads these definitions during gimp_install_procedure; the first three
    // are the arguments every plug-in procedure takes, and the last two serve scripts only.
    static const GimpParamDef parameters[] = {
        {GIMP_PDB_INT32, Text("run-mode"),
         Text("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
        {GIMP_PDB_IMAGE, Text("image"), Text("The image")},
        {GIMP_PDB_DRAWABLE, Text("drawable"), Text("The RGB or RGBA layer to shade")},
        {GIMP_PDB_STRING, Text("style"),
         Text("A style file, or the name of a shipped or own style; empty for the defaults")},
        {GIMP_PDB_STRING, Text("settings"),
         Text("KEY=VALUE settings, one a line, applied over the style (the keys of shaderhost --set)")},
    };
    const std::string blurb = "Shade the selection, or the layer's opaque part, as a lit relief";
    const std::string help =
        "Turns the selection (or, with nothing selected, the layer's transparency) into a relief and "
        "shades it with material, texture, environment, two lights and cast shadows. Interactive runs "
        "show the filter's editor; runs with last values repeat the last style. Only selected pixels "
        "change; every other pixel keeps its value at the image's precision.";
    // "RGB*" accepts RGB and RGBA images; no return values are declared, hence the zero count.
    gimp_install_procedure(kProcedure, blurb.c_str(), help.c_str(), title.c_str(), title.c_str(), "2026",
                           name.c_str(), "RGB*", GIMP_PLUGIN, G_N_ELEMENTS(parameters), 0, parameters,
                           nullptr);
    // The category from the module's properties becomes the submenu under Filters.
    gimp_plugin_menu_register(kProcedure, ("<Image>/Filters/" + category).c_str());
}

// The module's progress, on GIMP's progress bar.
void Progress(int32_t done, int32_t total) {
    // A total of zero or less would divide by zero, so such reports are ignored.
    if (total > 0) gimp_progress_update(double(done) / total);
}

// The last style, as the module wrote it at the end of the last run; empty when there is none.
std::string KeptDescriptor() {
    // Size of the data stored under kProcedure; zero or less when no earlier run kept any.
    const gint size = gimp_get_data_size(kProcedure);
    if (size <= 0) return "";
    // The buffer is sized first and then filled in place by gimp_get_data.
    std::string text(std::size_t(size), '\0');
    if (!gimp_get_data(kProcedure, text.data())) return "";
    return text;
}

void Keep(const std::string& text) {
    // An empty text is not stored, so a run that kept nothing leaves the previous style in place.
    if (!text.empty()) gimp_set_data(kProcedure, text.data(), text.size());
}

// One run. GIMP_PDB_SUCCESS, or another status with a one-line `error` (empty for a cancelled editor).
GimpPDBStatusType Shade(gint nparams, const GimpParam* param, std::string& error) {
    // Run only calls this with at least three parameters, so these first three are always present.
    const auto mode = static_cast<GimpRunMode>(param[0].data.d_int32);
    const gint32 image = param[1].data.d_image;
    const gint32 drawable = param[2].data.d_drawable;
    // Gray and indexed layers are refused before the module is even loaded.
    if (!gimp_drawable_is_rgb(drawable)) {
        error = "the filter works on RGB layers only";
        return GIMP_PDB_EXECUTION_ERROR;
    }

    const std::string moduleFolder = BridgeLibraryFolder(ProgramFolder());
    PluginModule module;
    if (!LoadModule(module, moduleFolder, error)) return GIMP_PDB_EXECUTION_ERROR;
    FilterRun run;
    run.progress = Progress;
    std::string text;
    switch (mode) {
        case GIMP_RUN_NONINTERACTIVE: {
            // Scripts must pass all five; interactive and last-values runs do not read the style
            // and settings arguments.
            if (nparams != 5) {
                error = "a script passes five arguments: run mode, image, drawable, style and settings";
                return GIMP_PDB_CALLING_ERROR;
            }
            const char* style = param[3].data.d_string;
            const char* settings = param[4].data.d_string;
            std::vector<std::string> warnings;
            // A null string from the PDB counts as empty, which means the defaults.
            if (!ScriptStyle(moduleFolder, style ? style : "", settings ? settings : "", run.items, warnings,
                             error))
                return GIMP_PDB_CALLING_ERROR;
            // On standard error for batch runs, and in GIMP's message console for the user.
            for (const std::string& warning : warnings) {
                g_printerr("sheenova-shader: %s\n", warning.c_str());
                gimp_message(warning.c_str());
            }
            break;
        }
        case GIMP_RUN_WITH_LAST_VALS:
            text = KeptDescriptor();
            // With nothing kept, run.items stays empty and the module uses its defaults; a kept
            // text that no longer reads fails the run.
            if (!text.empty() && !DescriptorFromText(text, run.items, error)) return GIMP_PDB_EXECUTION_ERROR;
            break;
        case GIMP_RUN_INTERACTIVE:
            text = KeptDescriptor();
            // In the editor a kept style that no longer reads is dropped, and the editor opens
            // with the defaults.
            if (!text.empty() && !DescriptorFromText(text, run.items, error)) run.items.clear();
            run.showEditor = true;
            // The editor runs a Qt event loop in this process; GIMP's own channel stays out of it.
            setenv("QT_NO_GLIB", "1", 0);
            break;
    }

    LayerArea area;
    // Nothing outside the selection changes, so a selection that misses the layer ends the run
    // with success and an untouched layer.
    if (!ChangeableArea(drawable, area)) return GIMP_PDB_SUCCESS;  // the selection misses the layer
    HostPicture picture;
    LayerOriginal original;
    ReadLayer(image, drawable, area, picture, original);
    gimp_progress_init(module.Text(kPiPropName).c_str());
    std::string kept;
    // `kept` receives the style the module writes at the end of the run, for the next run with
    // last values.
    const int16_t result = RunFilter(module, picture, run, kept);
    // Cancelling the editor is reported as a cancel; any other nonzero result, including a cancel
    // in another mode, is an error and the layer is not written.
    if (result == kPiErrUserCanceled && mode == GIMP_RUN_INTERACTIVE) return GIMP_PDB_CANCEL;
    if (result != 0) {
        error = RunResultText(result) + "; the layer is unchanged";
        return GIMP_PDB_EXECUTION_ERROR;
    }
    // The layer is written before the style is kept, so a failed or cancelled run never replaces
    // the last style.
    WriteLayer(image, drawable, picture, original);
    Keep(kept);
    // Only interactive and last-values runs flush the displays.
    if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    return GIMP_PDB_SUCCESS;
}

void Run(const gchar* /*name*/, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
    // Static because GIMP reads the return values after Run returns; `message` must outlive the
    // call since values[1] points into its buffer.
    static GimpParam values[2];
    static std::string message;
    // GEGL must be initialised before the layer's buffers are read or written.
    gegl_init(nullptr, nullptr);
    // Clearing keeps a message from an earlier run in this process out of this one.
    message.clear();
    GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
    if (nparams < 3) {
        message = "a run passes at least the run mode, the image and the drawable";
    } else {
        try {
            status = Shade(nparams, param, message);
        } catch (...) {
            message = "out of memory; the layer is unchanged";
            status = GIMP_PDB_EXECUTION_ERROR;
        }
    }
    *return_vals = values;
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
    *nreturn_vals = 1;
    // The second return value, a message, is added only for a failure that has a reason.
    if (status != GIMP_PDB_SUCCESS && !message.empty()) {
        message = "Sheenova-Shader: " + message;
        values[1].type = GIMP_PDB_STRING;
        values[1].data.d_string = message.data();
        *nreturn_vals = 2;
    }
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

int main(int argc, char** argv) {
    return gimp_main(&PLUG_IN_INFO, argc, argv);
}
