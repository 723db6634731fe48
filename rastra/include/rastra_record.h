// The records that cross between the image loader and the image-file library Rastra.dl.
// Both sides include this header; references are pointer-sized, the field order is fixed.
#ifndef RASTRA_RECORD_H
#define RASTRA_RECORD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The part of a paged store the library reaches: the whole store is mapped at `base`.
// A bitmap in the store is a 40-byte header, the palette, then the rows bottom-up.
typedef struct RastraStore {
    unsigned char* base;
    uint64_t size;
    uint64_t rowLength;   // row stride in bytes
    uint64_t dataOffset;  // offset of row 0 (the bottom row)
} RastraStore;

typedef struct RastraImageDesc {
    RastraStore* store;  // holds header, palette, rows
    int32_t totalBytes;
    int32_t paletteBytes;
    int32_t imageBytes;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t bytesPerPixel;
    int32_t depth;  // read: 0 in the mask descriptor = the file has no mask
    int32_t paletteEntries;
} RastraImageDesc;

typedef struct RastraRecord {
    RastraImageDesc* picture;   // slot 0
    RastraImageDesc* mask;      // slot 1, or null
    int32_t paletteValid;       // slot 2: the palette below is the file's palette
    int32_t writeFlag;          // slot 3: 1 when writing
    int32_t transparencyValid;  // slot 4: the transparency table below is valid
    int32_t quality;            // slot 5: JPEG quality when writing (1..100)
    uint8_t palette[1024];      // 256 entries of blue, green, red, reserved
    uint8_t transparency[256];  // one alpha byte per palette index
    int32_t option;             // the loader's option value
} RastraRecord;

typedef int (*RastraTypeFn)(const char* path);
typedef int (*RastraInfoFn)(const char* path, RastraRecord* record);
typedef int (*RastraReadFn)(const char* path, RastraRecord* record);
typedef int (*RastraWriteFn)(const char* path, RastraRecord* record);

#ifdef __cplusplus
}
#endif

#endif
