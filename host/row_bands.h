// Picture conversions whose rows are independent, split over the cores the family's programs may use.
#pragma once

#include <cstdint>
#include <functional>

// Calls body(first, last) for bands of the rows [0, rows) that together cover each row once: one band
// a thread when the picture has at least kBandPixels pixels and more than one thread may run (the
// calling thread takes the first band), otherwise one band on the calling thread. Bodies must not
// throw and must touch nothing another band touches.
void ForRowBands(int rows, int64_t pixels, const std::function<void(int first, int last)>& body);

// Below this a thread costs about as much as it saves.
constexpr int64_t kBandPixels = int64_t(1) << 20;
