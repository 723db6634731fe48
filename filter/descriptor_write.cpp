#include <cstring>
#include <string>

#include "filter/descriptor.h"
#include "filter/host_memory.h"
#include "filter/style_fields.h"

namespace {

// A host handle holding the text's bytes (no terminator), or null.
PiHandle TextHandle(const FilterRecord* record, const std::string& text) {
    // Only the host's own handles can carry a text to it.
    if (!HostHandlesUsable(record)) return nullptr;
    PiHandle handle = NewHandle(record, int64_t(text.size()));
    if (!handle) return nullptr;
    if (void* bytes = LockHandle(record, handle)) {
        std::memcpy(bytes, text.data(), text.size());
        UnlockHandle(record, handle);
        return handle;
    }
    DisposeHandle(record, handle);
    return nullptr;
}

}  // namespace

void WriteBlockToDescriptor(FilterRecord* record, ConstParameterBlock block) {
    if (!DescriptorSuiteAvailable(record)) return;
    PiDescriptorParameters& parameters = *record->descriptorParameters;
    PiWriteDescriptorProcs& procs = *parameters.writeProcs;
    if (!procs.openWriter || !procs.closeWriter || !procs.putInteger || !procs.putText) return;

    const StyleField& texture = *FindFieldByName("PathTexture");
    const StyleField& environment = *FindFieldByName("PathForeGround");
    PiHandle textureText = TextHandle(record, ReadBlockText(block, texture));
    PiHandle environmentText = TextHandle(record, ReadBlockText(block, environment));

    if (PiWriteDescriptor writer = procs.openWriter()) {
        for (const StyleField* field : ScriptKeys()) {
            if (field->IsText()) {
                PiHandle text = field == &texture ? textureText : environmentText;
                if (text) procs.putText(writer, field->code, text);
            } else {
                // Boolean keys are written as integers too.
                procs.putInteger(writer, field->code, ReadBlockInteger(block, *field));
            }
        }
        PiDescriptor written = nullptr;
        procs.closeWriter(writer, &written);
        // The old descriptor is the host's handle: only the host's own procedures may dispose of it.
        if (parameters.descriptor && HostHandlesUsable(record)) DisposeHandle(record, parameters.descriptor);
        parameters.descriptor = written;
        parameters.recordInfo = kPiRecordDialogOptional;
    }
    DisposeHandle(record, textureText);
    DisposeHandle(record, environmentText);
}
