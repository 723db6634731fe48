// An editor run for tests and benchmarks: quiet message boxes, a module folder of its own, the filter
// opened over a picture holding one disc, and the editor dialog over it.
#pragma once

#include <QApplication>
#include <memory>

#include "editor/editor_dialog.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"
#include "testdata/module_copy.h"

struct EditorRun {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    ModuleCopy module{SHEENOVA_BIN_DIR};
    Application app{module.Path()};
    int globals = 0;
    DiscHost host{app};
    std::unique_ptr<editor::EditorDialog> dialog;

    // Opens the filter for a width x height picture.
    bool OpenRun(int width, int height) {
        return app.Open(&globals, RunHost{{0, 0, width, height}, nullptr}) == 1;
    }
    // Makes and shows the dialog and waits until its start-up has read the host's picture.
    void StartDialog() {
        dialog = std::make_unique<editor::EditorDialog>(app, host);
        dialog->show();
        while (!dialog->StartUpDone())
            QApplication::processEvents();
    }
};
