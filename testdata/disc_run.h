// A run of the filter over a grey picture holding one round object: the application is opened for a
// size x size rectangle and its colour and mask buffers are filled as reading a host would fill them.
#pragma once

#include <algorithm>

#include "filter/application.h"
#include "filter/module_dialogs.h"

// Fills the colour and mask buffers and the object box as a host's layer with one disc would.
inline void PaintDisc(Application& app) {
    const int w = app.colour->Width(), h = app.colour->Height();
    const int cx = w / 2, cy = h / 2, r = std::min(w, h) * 3 / 8;
    app.colour->Fill24(96, 120, 160);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x - cx, dy = y - cy;
            app.mask->Pixel(y, x)[0] = dx * dx + dy * dy <= r * r ? 255 : 0;
        }
    app.objectBox = {cx - r, cy - r, cx + r + 1, cy + r + 1};
    app.wholeImage = false;
}

inline bool OpenDiscRun(Application& app, void* globals, int size) {
    if (app.Open(globals, RunHost{{0, 0, size, size}, nullptr}) != 1) return false;
    PaintDisc(app);
    app.style = DefaultStyleParameters();
    return true;
}

// The host side of an editor run over the disc: reading paints it, writing keeps a copy of the result.
class DiscHost : public EditorHost {
  public:
    explicit DiscHost(Application& app) : app_(app) {}
    bool ReadImage() override {
        PaintDisc(app_);
        return true;
    }
    bool WriteImage() override {
        ++writes;
        written.CopyFrom(*app_.colour);
        return true;
    }
    int writes = 0;
    IMAGE written;

  private:
    Application& app_;
};
