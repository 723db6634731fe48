// A run of the filter over a grey picture holding one round object: the application is opened for a
// size x size rectangle and its colour and mask buffers are filled as reading a host would fill them.
#pragma once

#include "filter/application.h"

inline bool OpenDiscRun(Application& app, void* globals, int size) {
    if (app.Open(globals, RunHost{{0, 0, size, size}, nullptr}) != 1) return false;
    const int c = size / 2, r = size * 3 / 8;
    app.colour->Fill24(96, 120, 160);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - c, dy = y - c;
            app.mask->Pixel(y, x)[0] = dx * dx + dy * dy <= r * r ? 255 : 0;
        }
    app.objectBox = {c - r, c - r, c + r + 1, c + r + 1};
    app.wholeImage = false;
    app.style = DefaultStyleParameters();
    return true;
}
