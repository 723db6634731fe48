// The module's windows in a build without the editor: none can be shown.
#include "filter/module_dialogs.h"

bool ShowModuleAboutBox(const std::string& /*moduleFolder*/) {
    return false;
}

EditorResult RunModuleEditor(Application& /*app*/, EditorHost& /*host*/) {
    return EditorResult::Unavailable;
}
