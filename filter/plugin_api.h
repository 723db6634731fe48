// The filter plug-in interface between a host program and a filter module, shared by the module and by
// the host program shaderhost. Plain C records: every reference is pointer-sized, every integer has its
// width spelled out, and both sides are built from this one header, so no field is ever packed or
// reordered behind the other side's back.
//
// A run: the host loads the module, reads its property list (PluginPropertyList) to find the entry
// point's name, then calls the entry point with the selectors About, Parameters (only when it wants new
// settings), Prepare, Start, Continue (while the module asks for data) and Finish. Between calls the
// module keeps its state in memory the host holds: the data slot and the `parameters` handle.
#ifndef SHEENOVA_PLUGIN_API_H
#define SHEENOVA_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Basic types -------------------------------------------------------------------------------------

typedef int16_t PiError;  // 0 = no error; the codes below

static const PiError kPiNoError = 0;
static const PiError kPiErrMemoryFull = -108;     // an allocation failed
static const PiError kPiErrUserCanceled = -128;   // cancelled, refused, or failed after a message was shown
static const PiError kPiErrTypeMismatch = -1700;  // a descriptor item read as a type it does not have
static const PiError kPiErrParamMissed = -1715;   // the module did not read every item of a descriptor
static const PiError kPiErrBadParameters = -30100;

// A four-character code: the 32-bit value whose big-endian bytes are the four characters.
#define PI_CODE(a, b, c, d)                                                                      \
    ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | \
     (uint32_t)(uint8_t)(d))

// 16.16 fixed point; 0x10000 = 1.0.
typedef int32_t PiFixed;

// A rectangle of image pixels, rows counted from the top; right and bottom are exclusive.
typedef struct PiRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} PiRect;

// A block of memory the host owns. Only the handle procedures below look inside.
typedef struct PiHandleData* PiHandle;

// ---- Handle procedures (memory that lives on the host's side) ----------------------------------------

enum { kPiHandleProcsVersion = 1, kPiHandleProcsCount = 7 };

typedef struct PiHandleProcs {
    int16_t version;  // kPiHandleProcsVersion
    int16_t count;    // number of procedures that follow: kPiHandleProcsCount
    // A new zero-filled block of `size` bytes, or null.
    PiHandle (*newHandle)(int64_t size);
    void (*disposeHandle)(PiHandle handle);
    int64_t (*getSize)(PiHandle handle);
    PiError (*setSize)(PiHandle handle, int64_t size);
    // The block's bytes, valid until the matching unlock; null when the handle is not valid.
    void* (*lockHandle)(PiHandle handle, uint8_t moveHigh);
    void (*unlockHandle)(PiHandle handle);
    // Asks the host to free memory it can spare.
    void (*recoverSpace)(int64_t size);
} PiHandleProcs;

// ---- Descriptors (the scripting values of a recorded or replayed action) -----------------------------

// A descriptor is a host handle holding a list of items: a key, a type and a value.
typedef PiHandle PiDescriptor;
typedef struct PiReadDescriptorData* PiReadDescriptor;
typedef struct PiWriteDescriptorData* PiWriteDescriptor;

// Item types.
#define kPiTypeInteger PI_CODE('l', 'o', 'n', 'g')
#define kPiTypeFloat PI_CODE('d', 'o', 'u', 'b')
#define kPiTypeUnitFloat PI_CODE('U', 'n', 't', 'F')
#define kPiTypeBoolean PI_CODE('b', 'o', 'o', 'l')
#define kPiTypeText PI_CODE('T', 'E', 'X', 'T')
#define kPiTypeAlias PI_CODE('a', 'l', 'i', 's')
#define kPiTypeEnumerated PI_CODE('e', 'n', 'u', 'm')
#define kPiTypeClass PI_CODE('t', 'y', 'p', 'e')
#define kPiTypeReference PI_CODE('o', 'b', 'j', ' ')
#define kPiTypeObject PI_CODE('O', 'b', 'j', 'c')
#define kPiTypeCount PI_CODE('c', 'n', 't', ' ')
#define kPiTypeString PI_CODE('s', 't', 'r', ' ')

// A reference to one object of the host's document model (not used by this module's keys).
typedef struct PiReference {
    uint32_t desiredClass;
    uint32_t keyForm;
    int32_t index;
} PiReference;

enum { kPiReadDescriptorVersion = 0, kPiReadDescriptorCount = 18 };

typedef struct PiReadDescriptorProcs {
    int16_t version;  // kPiReadDescriptorVersion
    int16_t count;    // kPiReadDescriptorCount
    // A reader over `descriptor`; `keys` is a zero-terminated list of the keys the module knows (may be
    // null). Null when there is nothing to read.
    PiReadDescriptor (*openReader)(PiDescriptor descriptor, const uint32_t* keys);
    // Ends reading; kPiErrParamMissed when some item was not read.
    PiError (*closeReader)(PiReadDescriptor reader);
    // Moves to the next item: nonzero while there is one; `flags` is reserved (0).
    uint8_t (*getKey)(PiReadDescriptor reader, uint32_t* key, uint32_t* type, int32_t* flags);
    // Each getter reads the current item as its type.
    PiError (*getInteger)(PiReadDescriptor reader, int32_t* value);
    PiError (*getFloat)(PiReadDescriptor reader, double* value);
    PiError (*getUnitFloat)(PiReadDescriptor reader, uint32_t* unit, double* value);
    PiError (*getBoolean)(PiReadDescriptor reader, uint8_t* value);
    // A new host handle with the text's bytes (no terminator); the module disposes it.
    PiError (*getText)(PiReadDescriptor reader, PiHandle* value);
    PiError (*getAlias)(PiReadDescriptor reader, PiHandle* value);
    PiError (*getEnumerated)(PiReadDescriptor reader, uint32_t* value);
    PiError (*getClass)(PiReadDescriptor reader, uint32_t* value);
    PiError (*getSimpleReference)(PiReadDescriptor reader, PiReference* value);
    PiError (*getObject)(PiReadDescriptor reader, uint32_t* type, PiDescriptor* value);
    PiError (*getCount)(PiReadDescriptor reader, uint32_t* value);
    // A zero-terminated string of at most `capacity` bytes including the terminator.
    PiError (*getString)(PiReadDescriptor reader, char* value, int32_t capacity);
    PiError (*getPinnedInteger)(PiReadDescriptor reader, int32_t minimum, int32_t maximum, int32_t* value);
    PiError (*getPinnedFloat)(PiReadDescriptor reader, const double* minimum, const double* maximum,
                              double* value);
    PiError (*getPinnedUnitFloat)(PiReadDescriptor reader, const double* minimum, const double* maximum,
                                  uint32_t* unit, double* value);
} PiReadDescriptorProcs;

enum { kPiWriteDescriptorVersion = 0, kPiWriteDescriptorCount = 16 };

typedef struct PiWriteDescriptorProcs {
    int16_t version;  // kPiWriteDescriptorVersion
    int16_t count;    // kPiWriteDescriptorCount
    PiWriteDescriptor (*openWriter)(void);
    // Ends writing and hands over the new descriptor (a host handle).
    PiError (*closeWriter)(PiWriteDescriptor writer, PiDescriptor* result);
    PiError (*putInteger)(PiWriteDescriptor writer, uint32_t key, int32_t value);
    PiError (*putFloat)(PiWriteDescriptor writer, uint32_t key, const double* value);
    PiError (*putUnitFloat)(PiWriteDescriptor writer, uint32_t key, uint32_t unit, const double* value);
    PiError (*putBoolean)(PiWriteDescriptor writer, uint32_t key, uint8_t value);
    // Copies the handle's bytes; the module keeps and disposes its handle.
    PiError (*putText)(PiWriteDescriptor writer, uint32_t key, PiHandle value);
    PiError (*putAlias)(PiWriteDescriptor writer, uint32_t key, PiHandle value);
    PiError (*putEnumerated)(PiWriteDescriptor writer, uint32_t key, uint32_t type, uint32_t value);
    PiError (*putClass)(PiWriteDescriptor writer, uint32_t key, uint32_t value);
    PiError (*putSimpleReference)(PiWriteDescriptor writer, uint32_t key, const PiReference* value);
    PiError (*putObject)(PiWriteDescriptor writer, uint32_t key, uint32_t type, PiDescriptor value);
    PiError (*putCount)(PiWriteDescriptor writer, uint32_t key, uint32_t value);
    PiError (*putString)(PiWriteDescriptor writer, uint32_t key, const char* value);
    PiError (*putScopedClass)(PiWriteDescriptor writer, uint32_t key, uint32_t value);
    PiError (*putScopedObject)(PiWriteDescriptor writer, uint32_t key, uint32_t type, PiDescriptor* value);
} PiWriteDescriptorProcs;

// Play information: what the host wants when it replays an action.
enum { kPiPlayDontDisplay = 0, kPiPlayDisplay = 1, kPiPlaySilent = 2 };
// Record information: what the module tells the host about its dialog.
enum { kPiRecordDialogOptional = 0, kPiRecordDialogRequired = 1, kPiRecordDialogNone = 2 };

enum { kPiDescriptorParametersVersion = 0 };

typedef struct PiDescriptorParameters {
    int16_t version;  // kPiDescriptorParametersVersion
    int16_t playInfo;
    int16_t recordInfo;
    PiDescriptor descriptor;  // the attached descriptor, or null
    PiWriteDescriptorProcs* writeProcs;
    PiReadDescriptorProcs* readProcs;
} PiDescriptorParameters;

// ---- Callbacks -------------------------------------------------------------------------------------

// A picture the module asks the host to show (used by an editor's preview).
typedef struct PiPixelMap {
    int32_t version;  // 1
    PiRect bounds;
    int32_t imageMode;  // 3 = RGB
    int64_t rowBytes;
    int32_t colBytes;    // bytes from one pixel to the next
    int64_t planeBytes;  // bytes from one plane to the next
    void* baseAddr;
} PiPixelMap;

// Delivers the data for the rectangles last set in the FilterRecord; nonzero = error.
typedef PiError (*PiAdvanceStateProc)(void);
typedef PiError (*PiDisplayPixelsProc)(const PiPixelMap* source, const PiRect* sourceRect,
                                       int32_t destinationRow, int32_t destinationColumn,
                                       void* platformContext);
// Progress: `done` of `total`; 0 of 0 announces work of unknown length.
typedef void (*PiProgressProc)(int32_t done, int32_t total);

// Host-side facts the module may need; the first word is the parent window for the module's windows.
typedef struct PiPlatformData {
    void* parentWindow;
} PiPlatformData;

// ---- The filter record ------------------------------------------------------------------------------

// Filled by the host for every call. Image data is 8 bits a sample, planes interleaved: a pixel holds
// planes inLoPlane..inHiPlane one byte each, so pixels are (inHiPlane - inLoPlane + 1) bytes apart and
// rows inRowBytes apart; the out and mask data work the same way (the mask has one plane).
typedef struct FilterRecord {
    uint32_t recordSize;  // sizeof(FilterRecord) as the host built it

    PiHandle parameters;  // the module's parameter block; the host keeps it between runs
    int64_t maxSpace;     // memory the host can lend; Prepare lowers it to what the module needs
    int64_t bufferSpace;  // memory the module will allocate itself (Prepare)

    PiRect filterRect;  // the area to filter
    int16_t planes;     // planes of the layer: 3 = RGB, 4 = RGB and transparency
    // Nonzero when the last plane is the layer's transparency.
    int16_t inTransparencyMask;
    uint8_t haveMask;  // the host offers a selection mask in maskData

    // Requested by the module before each advanceState, delivered by the host.
    PiRect inRect;
    int16_t inLoPlane, inHiPlane;
    PiFixed inputRate;  // sampling rate, 1.0 = full size
    void* inData;
    int64_t inRowBytes;

    PiRect outRect;
    int16_t outLoPlane, outHiPlane;
    void* outData;
    int64_t outRowBytes;

    PiRect maskRect;
    PiFixed maskRate;
    void* maskData;
    int64_t maskRowBytes;

    PiAdvanceStateProc advanceState;
    PiDisplayPixelsProc displayPixels;
    PiProgressProc progressProc;
    PiHandleProcs* handleProcs;
    PiDescriptorParameters* descriptorParameters;  // null when the host cannot record or replay
    PiPlatformData* platformData;
} FilterRecord;

// Selectors, and the entry point every filter module exports under the name its property list gives.
enum {
    kPiSelectorAbout = 0,
    kPiSelectorParameters = 1,
    kPiSelectorPrepare = 2,
    kPiSelectorStart = 3,
    kPiSelectorContinue = 4,
    kPiSelectorFinish = 5,
};
// `data` is the host's slot for the module, kept between calls of a run; the answer goes to `result`.
typedef void (*PiEntryPoint)(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

// ---- What a module tells hosts about itself (exported data) ------------------------------------------

// One property: a vendor code, a key and a value of `length` bytes whose layout depends on the key.
typedef struct PiProperty {
    uint32_t vendor;
    uint32_t key;
    uint32_t length;
    const void* data;
} PiProperty;

typedef struct PiPropertyList {
    int32_t version;  // 0
    int32_t count;
    const PiProperty* properties;
} PiPropertyList;

#define kPiVendorHost PI_CODE('8', 'B', 'I', 'M')
// Property keys and the layout of their values:
#define kPiPropKind PI_CODE('k', 'i', 'n', 'd')         // uint32_t code: kPiKindFilter
#define kPiPropName PI_CODE('n', 'a', 'm', 'e')         // zero-terminated menu name
#define kPiPropCategory PI_CODE('c', 'a', 't', 'g')     // zero-terminated menu category
#define kPiPropVersion PI_CODE('v', 'e', 'r', 's')      // PiInterfaceVersion
#define kPiPropEntryPoint PI_CODE('w', 'x', '8', '6')   // zero-terminated symbol name of the entry point
#define kPiPropModes PI_CODE('m', 'o', 'd', 'e')        // 4 bytes of image-mode flags
#define kPiPropScripting PI_CODE('h', 's', 't', 'm')    // PiScriptingInfo
#define kPiPropEnable PI_CODE('e', 'n', 'b', 'l')       // zero-terminated enable expression
#define kPiPropFilterCases PI_CODE('f', 'i', 'c', 'i')  // PiFilterCaseInfo[7]

#define kPiKindFilter PI_CODE('8', 'B', 'F', 'M')

typedef struct PiInterfaceVersion {
    int16_t major;
    int16_t minor;
} PiInterfaceVersion;

typedef struct PiScriptingInfo {
    int32_t version;
    uint32_t classId;
    uint32_t eventId;
    int16_t terminologyId;
    char scope[30];  // zero-terminated
} PiScriptingInfo;

// How the module wants one of the host's seven layer cases handled: flat image without and with
// selection, floating selection, editable transparency without and with selection, preserved
// transparency without and with selection.
typedef struct PiFilterCaseInfo {
    uint8_t inputHandling;
    uint8_t outputHandling;
    uint8_t flags;  // 6 in every case, plus kPiCaseWritesOutsideSelection where that is allowed
    uint8_t reserved;
} PiFilterCaseInfo;

enum { kPiCaseWritesOutsideSelection = 8 };

// The scripting terminology: every key the module reads and writes, with its name and declared type.
typedef struct PiTermKey {
    const char* name;
    uint32_t key;
    uint32_t type;  // kPiTypeInteger, kPiTypeBoolean or kPiTypeText
} PiTermKey;

typedef struct PiTerminology {
    int32_t version;  // 0
    uint32_t classId;
    uint32_t eventId;
    int16_t resourceId;
    const char* scope;
    int32_t count;
    const PiTermKey* keys;
} PiTerminology;

#define PI_PROPERTY_LIST_SYMBOL "PluginPropertyList"
#define PI_TERMINOLOGY_SYMBOL "PluginTerminology"

// ---- What a host tells modules about itself (exported data of the host program) ----------------------

// A host program exports one of these as a data symbol; modules find it with dlsym(RTLD_DEFAULT, ...).
typedef struct PiHostVersion {
    uint32_t recordSize;       // sizeof(PiHostVersion)
    const char* internalName;  // the program's internal name
    uint16_t major, minor, fix;
    uint8_t hasFixedInfo;  // the fields below are valid
    int32_t buildStage;    // 0 release, 1 beta, 2 development
    int32_t osFamily;      // 1 = Linux
} PiHostVersion;

#define PI_HOST_VERSION_SYMBOL "PluginHostVersion"

#ifdef __cplusplus
}
#endif

#endif
