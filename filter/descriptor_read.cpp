/*
 * Reads the host's scripting descriptor into the parameter block. A zero-terminated list of all
 * script key codes is built once and handed to the host's reader. Each key the reader then yields
 * is looked up among the style fields, and codes without a keyed field are skipped. Numbers go
 * into the block through WriteBlockInteger. Texts arrive in host handles, are copied up to their
 * first zero byte and are then disposed of. Afterwards the show-dialog flag is set from the play
 * information, whether or not a descriptor was attached.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "filter/descriptor.h"
#include "filter/host_memory.h"
#include "filter/style_fields.h"

namespace {

// Every key the module knows, zero-terminated, for the host's reader.
std::array<uint32_t, kScriptKeyCount + 1> KeyList() {
    // Value-initialised, so the last element stays 0 and ends the list.
    std::array<uint32_t, kScriptKeyCount + 1> keys{};
    for (int i = 0; i < kScriptKeyCount; ++i)
        keys[i] = ScriptKeys()[i]->code;
    return keys;
}

// A code with no field, or with a field that has no key, gives null, and the caller skips it.
const StyleField* ScriptField(uint32_t key) {
    const StyleField* field = FindFieldByCode(key);
    return field && field->HasKey() ? field : nullptr;
}

void ReadText(const FilterRecord* record, PiReadDescriptorProcs& procs, PiReadDescriptor reader,
              const StyleField& field, ParameterBlock block) {
    // Texts travel in host handles: without the host's handle procedures they cannot be opened.
    if (!HostHandlesUsable(record)) return;
    PiHandle text = nullptr;
    if (procs.getText(reader, &text) != kPiNoError || !text) return;
    const int64_t size = HandleSize(record, text);
    if (const char* bytes = static_cast<const char*>(LockHandle(record, text))) {
        // A negative size is clamped to 0, which gives an empty text.
        std::string_view value(bytes, static_cast<std::size_t>(std::max<int64_t>(size, 0)));
        // With no zero byte, find gives npos and substr keeps the whole text.
        value = value.substr(0, value.find('\0'));
        WriteBlockText(block, field, value);  // cut to 254 bytes
        UnlockHandle(record, text);
    }
    // Disposed of whether or not the lock succeeded.
    DisposeHandle(record, text);
}

}  // namespace

PiError ReadDescriptorIntoBlock(const FilterRecord* record, ParameterBlock block) {
    if (!DescriptorSuiteAvailable(record)) return kPiNoError;
    PiDescriptorParameters& parameters = *record->descriptorParameters;
    PiReadDescriptorProcs& procs = *parameters.readProcs;
    PiError error = kPiNoError;
    if (parameters.descriptor) {
        static const std::array<uint32_t, kScriptKeyCount + 1> keys = KeyList();
        if (PiReadDescriptor reader = procs.openReader(parameters.descriptor, keys.data())) {
            uint32_t key = 0, type = 0;
            int32_t flags = 0;
            while (procs.getKey(reader, &key, &type, &flags)) {
                const StyleField* field = ScriptField(key);
                if (!field) continue;
                if (field->IsText()) {
                    ReadText(record, procs, reader, *field, block);
                } else {
                    int32_t value = 0;
                    if (procs.getInteger(reader, &value) == kPiNoError)
                        WriteBlockInteger(block, *field, value);
                }
            }
            error = procs.closeReader(reader);
            if (error == kPiErrParamMissed) error = kPiNoError;
        }
    }
    block[kBlockShowDialog] = parameters.playInfo == kPiPlayDisplay ? 1 : 0;
    return error;
}
