// The filter applied to each PNG row before compression.
#pragma once

#include <cstdint>

namespace rastra {

// The filters (bit 1 << type, type 0 = None .. 4 = Paeth) tried on a picture's rows, as libpng
// chooses them: None alone for palette pictures; otherwise all, less those that use the row above when
// there is one row, and those that use the pixel to the left when there is one column.
unsigned FilterSet(bool palette, int width, int height);

// Writes the filter type byte and the filtered bytes of `row` (rowBytes long, bpp bytes a pixel) to
// `out` (rowBytes + 1 long). `previous` is the row above (all zeros above the first row). Of the
// `filters`, the one whose bytes, read as signed, have the smallest sum of magnitudes wins, ties going
// to the earlier of None, Sub, Up, Average, Paeth: libpng's choice, so that both writers compress the
// same filtered data. `scratch` holds rowBytes + 1 bytes.
void FilterRow(const uint8_t* row, const uint8_t* previous, int rowBytes, int bpp, unsigned filters,
               uint8_t* out, uint8_t* scratch);

}  // namespace rastra
