/*
 * Implements the host's descriptor read and write procedure tables. A descriptor is a handle
 * holding items serialised back to back. A reader parses the whole handle into a vector at open,
 * then walks it: GetKey advances to the next item and a Get call consumes it. Close reports
 * whether any item was passed over. A writer appends items through the Put calls and serialises
 * them into a new handle on close. DescriptorItem converts payloads, and MakeDescriptor and
 * DescriptorContents convert between item lists and handles.
 */
#include "host/host_descriptor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/host_handles.h"

struct PiReadDescriptorData {
    DescriptorItems items;
    // Zero means GetKey has not been called yet, so there is no current item.
    std::size_t next = 0;  // the item after the current one
    // Starts true so that the first GetKey does not count as skipping an item.
    bool currentRead = true;
    bool missed = false;  // an item was passed over without being read
};

struct PiWriteDescriptorData {
    DescriptorItems items;
};

namespace {

template <class T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool FromBytes(const std::string& payload, T& value) {
    // A payload of any other size is refused and `value` is left unchanged.
    if (payload.size() != sizeof value) return false;
    std::memcpy(&value, payload.data(), sizeof value);
    return true;
}

// Serialised form: for each item its key, type and payload length (32-bit each), then the payload.
std::string Serialise(const DescriptorItems& items) {
    std::string bytes;
    // Each item takes a 12-byte header plus its payload; an Integer item, for example, takes 12 +
    // 4 = 16 bytes.
    for (const DescriptorItem& item : items)
        bytes += Bytes(item.key) + Bytes(item.type) + Bytes(uint32_t(item.payload.size())) + item.payload;
    return bytes;
}

bool Parse(const uint8_t* data, std::size_t size, DescriptorItems& items) {
    items.clear();
    std::size_t at = 0;
    while (at < size) {
        // Fewer than 12 bytes left cannot hold a header, so trailing bytes make the whole parse
        // fail.
        if (size - at < 12) return false;
        DescriptorItem item;
        uint32_t length = 0;
        std::memcpy(&item.key, data + at, 4);
        std::memcpy(&item.type, data + at + 4, 4);
        std::memcpy(&length, data + at + 8, 4);
        at += 12;
        // Compares against the remaining size rather than adding to `at`, so a huge length cannot
        // overflow.
        if (size - at < length) return false;
        item.payload.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        items.push_back(std::move(item));
    }
    return true;
}

PiHandle BytesHandle(const std::string& bytes) {
    PiHandle handle = NewHostHandle(int64_t(bytes.size()));
    // Nothing is copied for an empty payload, but the zero-sized handle is still returned.
    if (handle && !bytes.empty()) std::memcpy(HostHandleData(handle), bytes.data(), bytes.size());
    return handle;
}

std::string HandleBytes(PiHandle handle) {
    return std::string(reinterpret_cast<const char*>(HostHandleData(handle)),
                       static_cast<std::size_t>(HostHandleSize(handle)));
}

// ---- Reading ----

// The current item when it has one of `types`; it then counts as read.
const DescriptorItem* Current(PiReadDescriptor reader, std::initializer_list<uint32_t> types) {
    // Returns null before the first GetKey and for a mismatched type. Either way the item stays
    // unread.
    if (!reader || reader->next == 0) return nullptr;
    const DescriptorItem& item = reader->items[reader->next - 1];
    if (std::find(types.begin(), types.end(), item.type) == types.end()) return nullptr;
    reader->currentRead = true;
    return &item;
}

// Items are read in stored order; the key list is not used.
PiReadDescriptor OpenReader(PiDescriptor descriptor, const uint32_t* /*keys*/) {
    if (!descriptor) return nullptr;
    try {
        auto reader = std::make_unique<PiReadDescriptorData>();
        if (!DescriptorContents(descriptor, reader->items)) return nullptr;
        return reader.release();
    } catch (...) {
        return nullptr;
    }
}

PiError CloseReader(PiReadDescriptor reader) {
    if (!reader) return kPiNoError;
    // Closing reports a missed item in three cases: an earlier item was skipped, the current item
    // was not read, or items remain unvisited.
    const bool missed = reader->missed || !reader->currentRead || reader->next < reader->items.size();
    delete reader;
    return missed ? kPiErrParamMissed : kPiNoError;
}

uint8_t GetKey(PiReadDescriptor reader, uint32_t* key, uint32_t* type, int32_t* flags) {
    if (!reader) return 0;
    // Moving on from an item that was never read marks it as missed, even when there is no next
    // item.
    if (!reader->currentRead) reader->missed = true;
    if (reader->next >= reader->items.size()) return 0;
    const DescriptorItem& item = reader->items[reader->next++];
    reader->currentRead = false;
    if (key) *key = item.key;
    if (type) *type = item.type;
    // Items carry no flags, so the caller always receives 0.
    if (flags) *flags = 0;
    return 1;
}

PiError GetInteger(PiReadDescriptor reader, int32_t* value) {
    // A 1-byte boolean and a 4-byte count are also accepted; AsInteger reads both.
    const DescriptorItem* item = Current(reader, {kPiTypeInteger, kPiTypeBoolean, kPiTypeCount});
    if (!item || !value) return kPiErrTypeMismatch;
    *value = item->AsInteger();
    return kPiNoError;
}

PiError GetFloat(PiReadDescriptor reader, double* value) {
    // An integer item has a 4-byte payload, so AsFloat falls back to AsInteger and converts it.
    const DescriptorItem* item = Current(reader, {kPiTypeFloat, kPiTypeInteger});
    if (!item || !value) return kPiErrTypeMismatch;
    *value = item->AsFloat();
    return kPiNoError;
}

PiError GetUnitFloat(PiReadDescriptor reader, uint32_t* unit, double* value) {
    const DescriptorItem* item = Current(reader, {kPiTypeUnitFloat});
    // The payload is a 4-byte unit code followed by an 8-byte double, as PutUnitFloat writes it.
    if (!item || item->payload.size() != 12) return kPiErrTypeMismatch;
    if (unit) std::memcpy(unit, item->payload.data(), 4);
    if (value) std::memcpy(value, item->payload.data() + 4, 8);
    return kPiNoError;
}

PiError GetBoolean(PiReadDescriptor reader, uint8_t* value) {
    const DescriptorItem* item = Current(reader, {kPiTypeBoolean, kPiTypeInteger});
    if (!item || !value) return kPiErrTypeMismatch;
    *value = item->AsInteger() != 0;
    return kPiNoError;
}

PiError GetHandle(PiReadDescriptor reader, std::initializer_list<uint32_t> types, PiHandle* value) {
    const DescriptorItem* item = Current(reader, types);
    if (!item || !value) return kPiErrTypeMismatch;
    *value = BytesHandle(item->payload);
    // A null handle means the allocation failed; the item has still been marked as read.
    return *value ? kPiNoError : kPiErrMemoryFull;
}

PiError GetText(PiReadDescriptor reader, PiHandle* value) {
    return GetHandle(reader, {kPiTypeText, kPiTypeString}, value);
}

PiError GetAlias(PiReadDescriptor reader, PiHandle* value) {
    return GetHandle(reader, {kPiTypeAlias, kPiTypeText}, value);
}

PiError GetCode(PiReadDescriptor reader, uint32_t type, uint32_t* value) {
    const DescriptorItem* item = Current(reader, {type});
    // The payload must be exactly 4 bytes, and the type must match exactly, with no substitutes.
    if (!item || !value || !FromBytes(item->payload, *value)) return kPiErrTypeMismatch;
    return kPiNoError;
}

PiError GetEnumerated(PiReadDescriptor reader, uint32_t* value) {
    return GetCode(reader, kPiTypeEnumerated, value);
}

PiError GetClass(PiReadDescriptor reader, uint32_t* value) {
    return GetCode(reader, kPiTypeClass, value);
}

PiError GetCount(PiReadDescriptor reader, uint32_t* value) {
    return GetCode(reader, kPiTypeCount, value);
}

PiError GetSimpleReference(PiReadDescriptor reader, PiReference* value) {
    const DescriptorItem* item = Current(reader, {kPiTypeReference});
    if (!item || !value || !FromBytes(item->payload, *value)) return kPiErrTypeMismatch;
    return kPiNoError;
}

PiError GetObject(PiReadDescriptor reader, uint32_t* type, PiDescriptor* value) {
    const DescriptorItem* item = Current(reader, {kPiTypeObject});
    // The payload is the 4-byte object type followed by the nested descriptor's serialised bytes.
    if (!item || !value || item->payload.size() < 4) return kPiErrTypeMismatch;
    if (type) std::memcpy(type, item->payload.data(), 4);
    *value = BytesHandle(item->payload.substr(4));
    return *value ? kPiNoError : kPiErrMemoryFull;
}

PiError GetString(PiReadDescriptor reader, char* value, int32_t capacity) {
    const DescriptorItem* item = Current(reader, {kPiTypeString, kPiTypeText});
    if (!item || !value || capacity < 1) return kPiErrTypeMismatch;
    // One byte is kept for the terminator. With capacity 5 and payload "hello", the caller gets
    // "hell".
    const std::size_t length = std::min<std::size_t>(item->payload.size(), std::size_t(capacity - 1));
    std::memcpy(value, item->payload.data(), length);
    value[length] = '\0';
    return kPiNoError;
}

PiError GetPinnedInteger(PiReadDescriptor reader, int32_t minimum, int32_t maximum, int32_t* value) {
    PiError error = GetInteger(reader, value);
    // Using max(minimum, maximum) as the upper bound keeps clamp's range valid; with minimum 10
    // and maximum 5 every value becomes 10.
    if (error == kPiNoError) *value = std::clamp(*value, minimum, std::max(minimum, maximum));
    return error;
}

PiError GetPinnedFloat(PiReadDescriptor reader, const double* minimum, const double* maximum, double* value) {
    PiError error = GetFloat(reader, value);
    // A null bound leaves that side unlimited.
    if (error == kPiNoError && minimum && *value < *minimum) *value = *minimum;
    if (error == kPiNoError && maximum && *value > *maximum) *value = *maximum;
    return error;
}

PiError GetPinnedUnitFloat(PiReadDescriptor reader, const double* minimum, const double* maximum,
                           uint32_t* unit, double* value) {
    PiError error = GetUnitFloat(reader, unit, value);
    // `value` may be null here because GetUnitFloat allows that, so it is checked before clamping.
    if (error == kPiNoError && value && minimum && *value < *minimum) *value = *minimum;
    if (error == kPiNoError && value && maximum && *value > *maximum) *value = *maximum;
    return error;
}

// ---- Writing ----

PiWriteDescriptor OpenWriter() {
    // Returns null instead of throwing when allocation fails.
    return new (std::nothrow) PiWriteDescriptorData;
}

PiError CloseWriter(PiWriteDescriptor writer, PiDescriptor* result) {
    if (!writer) return kPiErrBadParameters;
    PiDescriptor descriptor = MakeDescriptor(writer->items);
    delete writer;
    if (result) {
        *result = descriptor;
    } else {
        // With no place to return it, the new descriptor is disposed of rather than leaked.
        DisposeHostHandle(descriptor);
    }
    // The writer is already freed at this point, so a failed serialisation loses its items.
    return descriptor ? kPiNoError : kPiErrMemoryFull;
}

PiError Put(PiWriteDescriptor writer, uint32_t key, uint32_t type, std::string payload) {
    if (!writer) return kPiErrBadParameters;
    try {
        // Items are appended in call order, and duplicate keys are kept as separate items.
        writer->items.push_back({key, type, std::move(payload)});
    } catch (...) {
        return kPiErrMemoryFull;
    }
    return kPiNoError;
}

PiError PutInteger(PiWriteDescriptor writer, uint32_t key, int32_t value) {
    return Put(writer, key, kPiTypeInteger, Bytes(value));
}

PiError PutFloat(PiWriteDescriptor writer, uint32_t key, const double* value) {
    return value ? Put(writer, key, kPiTypeFloat, Bytes(*value)) : kPiErrBadParameters;
}

PiError PutUnitFloat(PiWriteDescriptor writer, uint32_t key, uint32_t unit, const double* value) {
    // The unit code comes first and then the double, the layout that GetUnitFloat expects.
    return value ? Put(writer, key, kPiTypeUnitFloat, Bytes(unit) + Bytes(*value)) : kPiErrBadParameters;
}

PiError PutBoolean(PiWriteDescriptor writer, uint32_t key, uint8_t value) {
    // Stored as one byte normalised to 0 or 1.
    return Put(writer, key, kPiTypeBoolean, Bytes(uint8_t(value != 0)));
}

PiError PutText(PiWriteDescriptor writer, uint32_t key, PiHandle value) {
    return value ? Put(writer, key, kPiTypeText, HandleBytes(value)) : kPiErrBadParameters;
}

PiError PutAlias(PiWriteDescriptor writer, uint32_t key, PiHandle value) {
    return value ? Put(writer, key, kPiTypeAlias, HandleBytes(value)) : kPiErrBadParameters;
}

// The enumeration type argument is not stored, only the 4-byte value.
PiError PutEnumerated(PiWriteDescriptor writer, uint32_t key, uint32_t /*type*/, uint32_t value) {
    return Put(writer, key, kPiTypeEnumerated, Bytes(value));
}

PiError PutClass(PiWriteDescriptor writer, uint32_t key, uint32_t value) {
    return Put(writer, key, kPiTypeClass, Bytes(value));
}

PiError PutSimpleReference(PiWriteDescriptor writer, uint32_t key, const PiReference* value) {
    return value ? Put(writer, key, kPiTypeReference, Bytes(*value)) : kPiErrBadParameters;
}

PiError PutObject(PiWriteDescriptor writer, uint32_t key, uint32_t type, PiDescriptor value) {
    // The type code is prepended to the nested descriptor's bytes, matching GetObject's layout.
    return value ? Put(writer, key, kPiTypeObject, Bytes(type) + HandleBytes(value)) : kPiErrBadParameters;
}

PiError PutCount(PiWriteDescriptor writer, uint32_t key, uint32_t value) {
    return Put(writer, key, kPiTypeCount, Bytes(value));
}

PiError PutString(PiWriteDescriptor writer, uint32_t key, const char* value) {
    // The characters before the terminating NUL are stored, without the NUL itself.
    return value ? Put(writer, key, kPiTypeString, value) : kPiErrBadParameters;
}

PiError PutScopedObject(PiWriteDescriptor writer, uint32_t key, uint32_t type, PiDescriptor* value) {
    return value ? PutObject(writer, key, type, *value) : kPiErrBadParameters;
}

// The procedures are matched to the struct's fields by position, so their order must follow the
// table's declaration.
PiReadDescriptorProcs readProcs = {
    kPiReadDescriptorVersion,
    kPiReadDescriptorCount,
    OpenReader,
    CloseReader,
    GetKey,
    GetInteger,
    GetFloat,
    GetUnitFloat,
    GetBoolean,
    GetText,
    GetAlias,
    GetEnumerated,
    GetClass,
    GetSimpleReference,
    GetObject,
    GetCount,
    GetString,
    GetPinnedInteger,
    GetPinnedFloat,
    GetPinnedUnitFloat,
};

PiWriteDescriptorProcs writeProcs = {
    kPiWriteDescriptorVersion,
    kPiWriteDescriptorCount,
    OpenWriter,
    CloseWriter,
    PutInteger,
    PutFloat,
    PutUnitFloat,
    PutBoolean,
    PutText,
    PutAlias,
    PutEnumerated,
    PutClass,
    PutSimpleReference,
    PutObject,
    PutCount,
    PutString,
    PutClass,
    PutScopedObject,
};

}  // namespace

DescriptorItem DescriptorItem::Integer(uint32_t key, int32_t value) {
    return {key, kPiTypeInteger, Bytes(value)};
}

DescriptorItem DescriptorItem::Text(uint32_t key, const std::string& value) {
    return {key, kPiTypeText, value};
}

int32_t DescriptorItem::AsInteger() const {
    // A 1-byte payload is a boolean. Any payload other than 1 or 4 bytes, such as an 8-byte float,
    // yields 0.
    if (payload.size() == 1) return uint8_t(payload[0]);
    int32_t value = 0;
    FromBytes(payload, value);
    return value;
}

double DescriptorItem::AsFloat() const {
    double value = 0;
    // A payload that is not 8 bytes is read as an integer, so an Integer item of 3 gives 3.0.
    if (FromBytes(payload, value)) return value;
    return AsInteger();
}

PiDescriptor MakeDescriptor(const DescriptorItems& items) {
    try {
        // Building the serialised string can throw bad_alloc, which becomes a null descriptor.
        return BytesHandle(Serialise(items));
    } catch (...) {
        return nullptr;
    }
}

bool DescriptorContents(PiDescriptor descriptor, DescriptorItems& items) {
    if (!descriptor) return false;
    // The items are replaced. A truncated header or payload makes the call return false, and the
    // items parsed up to that point remain.
    return Parse(HostHandleData(descriptor), static_cast<std::size_t>(HostHandleSize(descriptor)), items);
}

PiReadDescriptorProcs* HostReadDescriptorProcs() {
    return &readProcs;
}

PiWriteDescriptorProcs* HostWriteDescriptorProcs() {
    return &writeProcs;
}
