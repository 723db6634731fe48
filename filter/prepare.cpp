#include <algorithm>
#include <cstdint>

#include "filter/selectors.h"

void DoPrepare(CallGlobals& globals) {
    FilterRecord& record = *globals.filter;
    record.bufferSpace = 0;
    if (!EnsureParameterBlock(globals)) return;
    LockedBlock locked(&record);
    if (!locked) {
        *globals.result = kPiErrMemoryFull;
        return;
    }
    ParameterBlock block = locked.Block();

    const int64_t width = int64_t(record.filterRect.right) - record.filterRect.left;
    const int64_t height = int64_t(record.filterRect.bottom) - record.filterRect.top;
    const int64_t rowBytes = (2 * int64_t(record.planes) + 1) * width;
    const int64_t limit = record.maxSpace / 10;

    // The stored count only grows from run to run; it must stay a positive 16-bit number.
    int32_t rows = std::max<int32_t>(RowsPerStrip(block), 1);
    while (rows * rowBytes < limit && rows < height && rows + 10 <= INT16_MAX) {
        rows += 10;
        SetRowsPerStrip(block, static_cast<int16_t>(rows));
    }
    // A short rectangle needs fewer rows this time; the stored count keeps what it has reached.
    if (rows > height) rows = static_cast<int32_t>(std::max<int64_t>(height, 1));
    record.maxSpace = rows * rowBytes;
}
