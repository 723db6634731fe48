// The module's own windows. A module built with the editor shows them with Qt; a build without it
// (or a run without a display) answers that no window was shown and the caller goes on without it.
#pragma once

#include <string>

class Application;

// Shows the about box of the module whose data lie in `moduleFolder`; false when no window was shown.
bool ShowModuleAboutBox(const std::string& moduleFolder);

// What the editor asks of the host during a run: the layer's pixels into the application's buffers,
// and the rendered result back into the layer.
class EditorHost {
  public:
    virtual ~EditorHost() = default;
    // False when the host could not deliver every strip (what was read stays).
    virtual bool ReadImage() = 0;
    // False when the host refused the result.
    virtual bool WriteImage() = 0;
};

// How an editor run ended.
enum class EditorResult { Ok, Cancelled, Unavailable };

// Runs the editor dialog modally over the application's run.
EditorResult RunModuleEditor(Application& app, EditorHost& host);
