/*
 * Makes sure a widget-capable Qt application exists, registers the glyphs and program icon, and
 * installs the Qt UI services until destruction, when the previous services are put back.
 */
#include "editor/gui_session.h"

#include <QApplication>

#include "editor/glyphs.h"

namespace editor {

GuiSession::GuiSession() {
    if (!QApplication::instance()) {
        if (!platform::GuiAvailable()) return;
        static int argc = 1;
        static char name[] = "shader";
        static char* argv[] = {name, nullptr};
        // Kept for the module's life: Qt allows one application object per process.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    // A host's plain QCoreApplication casts to null here, so the session stays unusable.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    RegisterGlyphs();
    QApplication::setWindowIcon(ProgramIcon());
    usable_ = true;
    previous_ = platform::SetUi(&ui_);
}

GuiSession::~GuiSession() {
    if (usable_) platform::SetUi(previous_);
}

}  // namespace editor
