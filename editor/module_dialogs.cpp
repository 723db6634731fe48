// The module's windows in a build with the editor.
#include "filter/module_dialogs.h"

#include "editor/about_box.h"
#include "editor/editor_dialog.h"
#include "editor/gui_session.h"

bool ShowModuleAboutBox(const std::string& moduleFolder) {
    return editor::ShowAboutBox(QString::fromStdString(moduleFolder));
}

EditorResult RunModuleEditor(Application& app, EditorHost& host) {
    // The session must outlive the dialog, because its destructor restores the previous UI
    // services.
    editor::GuiSession session;
    // Without a display the editor is reported unavailable instead of run.
    if (!session.Usable()) return EditorResult::Unavailable;
    editor::EditorDialog dialog(app, host);
    return dialog.exec() == QDialog::Accepted ? EditorResult::Ok : EditorResult::Cancelled;
}
