// The GIMP 2.10 bridge: a plug-in program that hosts the filter module as shaderhost does. It registers
// one procedure in the menu the module's property list names, hands the module the layer and the
// selection, and writes the result back as one undo step.
#include <libgimp/gimp.h>

#include <string>
#include <vector>

#include "gimp/layer_pixels.h"
#include "gimp/layer_run.h"
#include "host/descriptor_text.h"
#include "host/host_session.h"

namespace {

// GimpParamDef holds its texts as gchar*; GIMP only reads them.
gchar* Text(const char* text) {
    return const_cast<gchar*>(text);
}

void Query() {
    PluginModule module;
    std::string folder, error;
    if (!LoadBridgeModule(module, folder, error)) {
        g_printerr("sheenova-shader: %s; the filter is not registered\n", error.c_str());
        return;
    }
    const MenuEntry entry = ModuleMenuEntry(module);
    static const GimpParamDef parameters[] = {
        {GIMP_PDB_INT32, Text("run-mode"),
         Text("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
        {GIMP_PDB_IMAGE, Text("image"), Text("The image")},
        {GIMP_PDB_DRAWABLE, Text("drawable"), Text("The RGB or RGBA layer to shade")},
        {GIMP_PDB_STRING, Text("style"), Text(kStyleArgumentHelp)},
        {GIMP_PDB_STRING, Text("settings"), Text(kSettingsArgumentHelp)},
    };
    gimp_install_procedure(kProcedure, kProcedureBlurb, kProcedureHelp, entry.title.c_str(),
                           entry.title.c_str(), "2026", module.Text(kPiPropName).c_str(), "RGB*", GIMP_PLUGIN,
                           G_N_ELEMENTS(parameters), 0, parameters, nullptr);
    gimp_plugin_menu_register(kProcedure, entry.menu.c_str());
}

// The module's progress, on GIMP's progress bar.
void Progress(int32_t done, int32_t total) {
    if (total > 0) gimp_progress_update(double(done) / total);
}

// The last style, as the module wrote it at the end of the last run in this GIMP session; empty when
// there is none.
std::string KeptDescriptor() {
    const gint size = gimp_get_data_size(kProcedure);
    if (size <= 0) return "";
    std::string text(std::size_t(size), '\0');
    if (!gimp_get_data(kProcedure, text.data())) return "";
    return text;
}

// Writes the result as one undo step. GIMP merges the shadow buffer through the selection, or over the
// whole layer when nothing is selected. With a selection, the changed area is written and the selection is
// that area's rectangle while it merges, so that the object and its shadows land wherever they reach, and
// comes back afterwards; without one, the whole layer is written.
void WriteLayer(gint32 image, gint32 drawable, const HostPicture& picture,
                const std::vector<uint8_t>& before) {
    const bool selection = !gimp_selection_is_empty(image);
    const LayerArea area =
        selection ? ChangedArea(picture, before) : LayerArea{0, 0, picture.width, picture.height};
    if (area.Empty()) return;
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
    WriteChanges(buffer, shadow, gimp_drawable_get_format(drawable), area, picture, before);
    g_object_unref(shadow);
    g_object_unref(buffer);

    gimp_image_undo_group_start(image);
    gint32 saved = -1;
    if (selection) {
        saved = gimp_selection_save(image);
        gint offsetX = 0, offsetY = 0;
        gimp_drawable_offsets(drawable, &offsetX, &offsetY);
        gimp_context_push();
        gimp_context_set_antialias(FALSE);
        gimp_context_set_feather(FALSE);
        gimp_image_select_rectangle(image, GIMP_CHANNEL_OP_REPLACE, offsetX + area.x, offsetY + area.y,
                                    area.width, area.height);
        gimp_context_pop();
    }
    gimp_drawable_merge_shadow(drawable, TRUE);
    if (saved != -1) {
        gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, saved);
        gimp_image_remove_channel(image, saved);
    }
    gimp_drawable_update(drawable, area.x, area.y, area.width, area.height);
    gimp_image_undo_group_end(image);
}

// One run. GIMP_PDB_SUCCESS, or another status with a one-line `error` (empty for a cancelled editor).
GimpPDBStatusType Shade(gint nparams, const GimpParam* param, std::string& error) {
    const auto gimpMode = static_cast<GimpRunMode>(param[0].data.d_int32);
    const gint32 image = param[1].data.d_image;
    const gint32 drawable = param[2].data.d_drawable;
    if (!gimp_drawable_is_rgb(drawable)) {
        error = "the filter works on RGB layers only";
        return GIMP_PDB_EXECUTION_ERROR;
    }
    PluginModule module;
    std::string moduleFolder;
    if (!LoadBridgeModule(module, moduleFolder, error)) return GIMP_PDB_EXECUTION_ERROR;

    const LayerRunMode mode = gimpMode == GIMP_RUN_NONINTERACTIVE   ? LayerRunMode::kNonInteractive
                              : gimpMode == GIMP_RUN_WITH_LAST_VALS ? LayerRunMode::kLastValues
                                                                    : LayerRunMode::kInteractive;
    if (mode == LayerRunMode::kNonInteractive && nparams != 5) {
        error = "a script passes five arguments: run mode, image, drawable, style and settings";
        return GIMP_PDB_CALLING_ERROR;
    }
    const char* style = nparams > 3 ? param[3].data.d_string : nullptr;
    const char* settings = nparams > 4 ? param[4].data.d_string : nullptr;
    FilterRun run;
    run.progress = Progress;
    std::vector<std::string> warnings;
    if (!PrepareRun(moduleFolder, mode, style ? style : "", settings ? settings : "", KeptDescriptor(), run,
                    warnings, error))
        return mode == LayerRunMode::kNonInteractive ? GIMP_PDB_CALLING_ERROR : GIMP_PDB_EXECUTION_ERROR;
    // On standard error for batch runs, and in GIMP's message console for the user.
    for (const std::string& warning : warnings) {
        g_printerr("sheenova-shader: %s\n", warning.c_str());
        gimp_message(warning.c_str());
    }

    // A selection that misses the layer leaves it as it is.
    gint x, y, width, height;
    if (!gimp_drawable_mask_intersect(drawable, &x, &y, &width, &height)) return GIMP_PDB_SUCCESS;
    HostPicture picture;
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    ReadLayer(buffer, gimp_drawable_width(drawable), gimp_drawable_height(drawable),
              gimp_drawable_has_alpha(drawable), picture);
    g_object_unref(buffer);
    if (!gimp_selection_is_empty(image)) {
        gint offsetX = 0, offsetY = 0;
        gimp_drawable_offsets(drawable, &offsetX, &offsetY);
        GeglBuffer* mask = gimp_drawable_get_buffer(gimp_image_get_selection(image));
        ReadSelection(mask, offsetX, offsetY, picture);
        g_object_unref(mask);
    }
    const std::vector<uint8_t> before = picture.pixels;

    gimp_progress_init(module.Text(kPiPropName).c_str());
    std::string kept;
    const int16_t result = RunFilter(module, picture, run, kept);
    if (result == kPiErrUserCanceled && mode == LayerRunMode::kInteractive) return GIMP_PDB_CANCEL;
    if (result != 0) {
        error = RunResultText(result) + "; the layer is unchanged";
        return GIMP_PDB_EXECUTION_ERROR;
    }
    WriteLayer(image, drawable, picture, before);
    if (!kept.empty()) gimp_set_data(kProcedure, kept.data(), kept.size());
    if (mode != LayerRunMode::kNonInteractive) gimp_displays_flush();
    return GIMP_PDB_SUCCESS;
}

void Run(const gchar* /*name*/, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
    static GimpParam values[2];
    static std::string message;
    gegl_init(nullptr, nullptr);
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
