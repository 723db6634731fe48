// The GIMP 3 bridge: a GimpPlugIn with one image procedure that hosts the filter module as shaderhost
// does, under the same name and in the same menu as the GIMP 2.10 bridge. It hands the module the layer
// and the selection and writes the result back as one undo step.
#include <libgimp/gimp.h>

#include <string>
#include <vector>

#include "gimp/layer_pixels.h"
#include "gimp/layer_run.h"
#include "host/host_session.h"

namespace {

// The style the last successful run left, for runs with last values, whatever the mode of that run (GIMP
// keeps a procedure's last values after interactive runs only). A parasite of the session, as the GIMP
// 2.10 bridge keeps it in the session's data.
constexpr char kKeptStyle[] = "sheenova-shader-last-style";

// The module's progress, on GIMP's progress bar.
void Progress(int32_t done, int32_t total) {
    if (total > 0) gimp_progress_update(double(done) / total);
}

std::string KeptDescriptor() {
    GimpParasite* parasite = gimp_get_parasite(kKeptStyle);
    if (!parasite) return "";
    guint32 size = 0;
    const auto* data = static_cast<const char*>(gimp_parasite_get_data(parasite, &size));
    std::string text(data ? data : "", data ? size : 0);
    gimp_parasite_free(parasite);
    return text;
}

void Keep(const std::string& text) {
    GimpParasite* parasite = gimp_parasite_new(kKeptStyle, 0, guint32(text.size()), text.data());
    gimp_attach_parasite(parasite);
    gimp_parasite_free(parasite);
}

std::string StringProperty(GimpProcedureConfig* config, const char* name) {
    gchar* value = nullptr;
    g_object_get(config, name, &value, nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

// Writes the result as one undo step. GIMP merges the shadow buffer through the selection, or over the
// whole layer when nothing is selected. With a selection, the changed area is written and the selection is
// that area's rectangle while it merges, so that the object and its shadows land wherever they reach, and
// comes back afterwards; without one, the whole layer is written.
void WriteLayer(GimpImage* image, GimpDrawable* drawable, const HostPicture& picture,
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
    GimpChannel* saved = nullptr;
    if (selection) {
        saved = gimp_selection_save(image);
        gint offsetX = 0, offsetY = 0;
        gimp_drawable_get_offsets(drawable, &offsetX, &offsetY);
        gimp_context_push();
        gimp_context_set_antialias(FALSE);
        gimp_context_set_feather(FALSE);
        gimp_image_select_rectangle(image, GIMP_CHANNEL_OP_REPLACE, offsetX + area.x, offsetY + area.y,
                                    area.width, area.height);
        gimp_context_pop();
    }
    gimp_drawable_merge_shadow(drawable, TRUE);
    if (saved) {
        gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, GIMP_ITEM(saved));
        gimp_image_remove_channel(image, saved);
    }
    gimp_drawable_update(drawable, area.x, area.y, area.width, area.height);
    gimp_image_undo_group_end(image);
}

// One run. GIMP_PDB_SUCCESS, or another status with a one-line `error` (empty for a cancelled editor).
GimpPDBStatusType Shade(GimpRunMode gimpMode, GimpImage* image, GimpDrawable** drawables,
                        GimpProcedureConfig* config, std::string& error) {
    if (!drawables || !drawables[0] || drawables[1]) {
        error = "the filter works on one layer at a time";
        return GIMP_PDB_CALLING_ERROR;
    }
    GimpDrawable* drawable = drawables[0];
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
    FilterRun run;
    run.progress = Progress;
    std::vector<std::string> warnings;
    if (!PrepareRun(moduleFolder, mode, StringProperty(config, "style"), StringProperty(config, "settings"),
                    KeptDescriptor(), run, warnings, error))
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
    ReadLayer(buffer, gimp_drawable_get_width(drawable), gimp_drawable_get_height(drawable),
              gimp_drawable_has_alpha(drawable), picture);
    g_object_unref(buffer);
    if (!gimp_selection_is_empty(image)) {
        gint offsetX = 0, offsetY = 0;
        gimp_drawable_get_offsets(drawable, &offsetX, &offsetY);
        GeglBuffer* mask = gimp_drawable_get_buffer(GIMP_DRAWABLE(gimp_image_get_selection(image)));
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
    if (!kept.empty()) Keep(kept);
    if (mode != LayerRunMode::kNonInteractive) gimp_displays_flush();
    return GIMP_PDB_SUCCESS;
}

GimpValueArray* Run(GimpProcedure* procedure, GimpRunMode mode, GimpImage* image, GimpDrawable** drawables,
                    GimpProcedureConfig* config, gpointer /*data*/) {
    gegl_init(nullptr, nullptr);
    std::string message;
    GimpPDBStatusType status;
    try {
        status = Shade(mode, image, drawables, config, message);
    } catch (...) {
        message = "out of memory; the layer is unchanged";
        status = GIMP_PDB_EXECUTION_ERROR;
    }
    GError* error = nullptr;
    if (status != GIMP_PDB_SUCCESS && !message.empty())
        error = g_error_new(GIMP_PLUG_IN_ERROR, 0, "Sheenova-Shader: %s", message.c_str());
    return gimp_procedure_new_return_values(procedure, status, error);
}

}  // namespace

// The plug-in type GIMP_MAIN instantiates.
struct SheenovaPlugIn {
    GimpPlugIn parent_instance;
};
struct SheenovaPlugInClass {
    GimpPlugInClass parent_class;
};
G_DEFINE_TYPE(SheenovaPlugIn, sheenova_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

GList* QueryProcedures(GimpPlugIn* /*plugIn*/) {
    return g_list_append(nullptr, g_strdup(kProcedure));
}

GimpProcedure* CreateProcedure(GimpPlugIn* plugIn, const gchar* name) {
    if (g_strcmp0(name, kProcedure) != 0) return nullptr;
    PluginModule module;
    std::string folder, error;
    if (!LoadBridgeModule(module, folder, error)) {
        g_printerr("sheenova-shader: %s; the filter is not registered\n", error.c_str());
        return nullptr;
    }
    const MenuEntry entry = ModuleMenuEntry(module);
    GimpProcedure* procedure =
        gimp_image_procedure_new(plugIn, name, GIMP_PDB_PROC_TYPE_PLUGIN, Run, nullptr, nullptr);
    gimp_procedure_set_image_types(procedure, "RGB*");
    gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
    gimp_procedure_set_menu_label(procedure, entry.title.c_str());
    gimp_procedure_add_menu_path(procedure, entry.menu.c_str());
    gimp_procedure_set_documentation(procedure, kProcedureBlurb, kProcedureHelp, name);
    gimp_procedure_set_attribution(procedure, module.Text(kPiPropName).c_str(), entry.title.c_str(), "2026");
    gimp_procedure_add_string_argument(procedure, "style", "Style", kStyleArgumentHelp, "",
                                       G_PARAM_READWRITE);
    gimp_procedure_add_string_argument(procedure, "settings", "Settings", kSettingsArgumentHelp, "",
                                       G_PARAM_READWRITE);
    return procedure;
}

// The filter's texts are its own; GIMP has no translation catalogue to look for.
gboolean SetI18n(GimpPlugIn*, const gchar*, gchar**, gchar**) {
    return FALSE;
}

}  // namespace

static void sheenova_plug_in_class_init(SheenovaPlugInClass* klass) {
    GimpPlugInClass* plugIn = GIMP_PLUG_IN_CLASS(klass);
    plugIn->query_procedures = QueryProcedures;
    plugIn->create_procedure = CreateProcedure;
    plugIn->set_i18n = SetI18n;
}

static void sheenova_plug_in_init(SheenovaPlugIn*) {}

GIMP_MAIN(sheenova_plug_in_get_type())
