/*
 * Decides whether the host's descriptor suite can be used. The descriptor parameters must carry
 * the expected version. The read procedures must match their version and minimum count, with all
 * eighteen entries non-null. The write procedures must match their version and count.
 */
#include "filter/descriptor.h"
#include "filter/host_memory.h"

namespace {

bool ReadProcsComplete(const PiReadDescriptorProcs* p) {
    return p && p->version == kPiReadDescriptorVersion && p->count >= kPiReadDescriptorCount &&
           p->openReader && p->closeReader && p->getKey && p->getInteger && p->getFloat && p->getUnitFloat &&
           p->getBoolean && p->getText && p->getAlias && p->getEnumerated && p->getClass &&
           p->getSimpleReference && p->getObject && p->getCount && p->getString && p->getPinnedInteger &&
           p->getPinnedFloat && p->getPinnedUnitFloat;
}

}  // namespace

bool DescriptorSuiteAvailable(const FilterRecord* record) {
    const PiDescriptorParameters* d = record ? record->descriptorParameters : nullptr;
    // Write entries are not checked one by one here; WriteBlockToDescriptor tests the four it
    // calls.
    return d && d->version == kPiDescriptorParametersVersion && ReadProcsComplete(d->readProcs) &&
           d->writeProcs && d->writeProcs->version == kPiWriteDescriptorVersion &&
           d->writeProcs->count >= kPiWriteDescriptorCount;
}
