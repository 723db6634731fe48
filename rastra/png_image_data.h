// A PNG's image data inflated in one call instead of row by row: libdeflate inflates the whole stream
// many times faster than zlib's streaming inflate, which matters most for the long repeats of large
// flat areas. Only plain files take this way; anything else is left to libpng, which reads every file
// and reports what is wrong with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rastra/fresh_bytes.h"

namespace rastra {

// `chunks` holds the file from its first IDAT chunk (length field first) to its end. The data is plain
// when the IDAT chunks follow one another with good CRCs and then comes IEND with a good CRC; when the
// data inflates (zlib header and Adler-32 checked) to exactly `rows` rows of rowBytes + 1 bytes; and
// when every row's filter type is 0..4. Then `filtered` holds those rows (made on up to `threads`
// threads) and the result is true; else it is false and `filtered` means nothing. The IDAT data is
// gathered in `chunks` itself, which holds no file afterwards.
bool InflatePlainImageData(uint8_t* chunks, size_t size, uint32_t rows, size_t rowBytes, int threads,
                           FreshBytes& filtered);

// Undoes the filter of one row in place: `row` holds the filter type and then rowBytes filtered bytes,
// `previous` the unfiltered bytes of the row above (zeros above the first row), bpp bytes a pixel.
void UnfilterRow(uint8_t* row, const uint8_t* previous, size_t rowBytes, int bpp);

}  // namespace rastra
