// Rectangle of pixel coordinates shared by the engine and its callers.
#pragma once

#include <cstdint>

// Rectangle with exclusive ends.
struct Rect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
};
