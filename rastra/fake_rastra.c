/* A stand-in for the image-file library in the loader's tests: Info reports whatever the test set,
   Read and Write only count their calls and keep the record. Built with FAKE_RASTRA_WITHOUT_WRITE it lacks an
   entry point. */
#include "rastra/include/rastra_record.h"

#define FAKE_EXPORT __attribute__((visibility("default")))

static int g_width = 1, g_height = 1, g_depth = 24, g_maskDepth = 0;
static int g_readCalls = 0, g_writeCalls = 0;
/* The record of the last Read or Write and its descriptors, as they came in. */
static RastraRecord g_last;
static RastraImageDesc g_picture, g_mask;

static void Keep(const RastraRecord* record) {
    g_last = *record;
    g_picture = *record->picture;
    g_last.picture = &g_picture;
    if (record->mask) {
        g_mask = *record->mask;
        g_last.mask = &g_mask;
    }
}

FAKE_EXPORT void FakeRastra_Set(int width, int height, int depth, int maskDepth) {
    g_width = width;
    g_height = height;
    g_depth = depth;
    g_maskDepth = maskDepth;
    g_readCalls = g_writeCalls = 0;
}
FAKE_EXPORT int FakeRastra_ReadCalls(void) {
    return g_readCalls;
}
FAKE_EXPORT int FakeRastra_WriteCalls(void) {
    return g_writeCalls;
}
FAKE_EXPORT const RastraRecord* FakeRastra_LastRecord(void) {
    return &g_last;
}

FAKE_EXPORT int Rastra_Type(const char* path) {
    (void)path;
    return 0;
}

FAKE_EXPORT int Rastra_Info(const char* path, RastraRecord* record) {
    (void)path;
    record->picture->width = g_width;
    record->picture->height = g_height;
    record->picture->depth = g_depth;
    if (record->mask) record->mask->depth = g_maskDepth;
    return 0;
}

FAKE_EXPORT int Rastra_Read(const char* path, RastraRecord* record) {
    (void)path;
    Keep(record);
    ++g_readCalls;
    return 0;
}

#ifndef FAKE_RASTRA_WITHOUT_WRITE
FAKE_EXPORT int Rastra_Write(const char* path, RastraRecord* record) {
    (void)path;
    Keep(record);
    ++g_writeCalls;
    return 0;
}
#endif
