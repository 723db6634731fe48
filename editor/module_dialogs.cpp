// The module's windows in a build with the editor.
#include "filter/module_dialogs.h"

#include "editor/about_box.h"

bool ShowModuleAboutBox(const std::string& moduleFolder) {
    return editor::ShowAboutBox(QString::fromStdString(moduleFolder));
}
