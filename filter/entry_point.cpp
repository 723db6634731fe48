// The module's single entry point: keeps the call globals in a host handle between calls and hands each
// selector to its action.
#include <cstdio>

#include "filter/descriptor.h"
#include "filter/host_memory.h"
#include "filter/module_dialogs.h"
#include "filter/selectors.h"
#include "filter/strings.h"
#include "platform/ui_services.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

Application& ModuleApplication() {
    static Application app;
    return app;
}

void DoAbout() {
    if (ShowModuleAboutBox(FindModuleFolder())) return;
    // Without a window to show, the product names itself in a plain message.
    char text[128];
    std::snprintf(text, sizeof text, "%s\n2.5D Shading filter", FilterString(kStringProductTitle));
    platform::Ui().ShowMessage({text, FilterString(kStringProductTitle), platform::Buttons::Ok,
                                platform::Icon::Information, platform::Answer::Ok});
}

void DoParameters(CallGlobals& globals) {
    if (!EnsureParameterBlock(globals)) return;
    LockedBlock locked(globals.filter);
    if (!locked) {
        *globals.result = kPiErrMemoryFull;
        return;
    }
    locked.Block()[kBlockShowDialog] = 1;
}

void DoContinue() {
    // The whole run happens in Start; a host that still calls Continue is told so in the trace.
    platform::Diagnostic("DoContinue");
}

void DoFinish(CallGlobals& globals) {
    LockedBlock locked(globals.filter);
    if (locked) WriteBlockToDescriptor(globals.filter, locked.Block());
}

namespace {

void Dispatch(int16_t selector, CallGlobals& globals) {
    switch (selector) {
        case kPiSelectorParameters:
            DoParameters(globals);
            break;
        case kPiSelectorPrepare:
            DoPrepare(globals);
            break;
        case kPiSelectorStart:
            DoStart(globals, ModuleApplication());
            break;
        case kPiSelectorContinue:
            DoContinue();
            break;
        case kPiSelectorFinish:
            DoFinish(globals);
            break;
        default:
            *globals.result = kPiErrBadParameters;
            break;
    }
}

}  // namespace

PLUGIN_EXPORT void ENTRYPOINT(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result) {
    if (!result) return;
    // Only for this call: the host's own new-handler is back when the call returns.
    const ModuleAllocationScope allocationScope;
    if (selector == kPiSelectorAbout) {
        *result = kPiNoError;
        try {
            DoAbout();
        } catch (...) {
            *result = kPiErrMemoryFull;  // nothing may cross into the host
        }
        return;
    }
    if (!filterRecord || !data) {
        *result = kPiErrBadParameters;
        return;
    }
    PiHandle handle = reinterpret_cast<PiHandle>(*data);
    const bool fresh = handle == nullptr;
    if (fresh) {
        handle = NewHandle(filterRecord, sizeof(CallGlobals));
        if (!handle) {
            *result = kPiErrMemoryFull;
            return;
        }
    }
    auto* globals = static_cast<CallGlobals*>(LockHandle(filterRecord, handle));
    if (!globals) {
        if (fresh) DisposeHandle(filterRecord, handle);
        *result = kPiErrMemoryFull;
        return;
    }
    globals->result = result;
    globals->filter = filterRecord;
    *result = kPiNoError;
    if (fresh) {
        const bool haveBlock = EnsureParameterBlock(*globals);
        *data = reinterpret_cast<intptr_t>(handle);
        // Without its parameter block the call ends with the memory failure and does nothing else.
        if (!haveBlock) {
            UnlockHandle(filterRecord, handle);
            return;
        }
    }
    // Running out of memory raises -1 inside the module; it must not cross into the host.
    try {
        Dispatch(selector, *globals);
    } catch (...) {
        *result = kPiErrMemoryFull;
    }
    UnlockHandle(filterRecord, handle);
}
