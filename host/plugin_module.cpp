/*
 * Opens a filter module as a shared library and finds its property list and terminology by their
 * exported symbol names. It checks that the list declares the filter kind, then resolves the entry
 * point by the name the list stores. Find and Text read the list that Load kept, so they answer
 * null or empty until Load has found one. The library stays open until the destructor, because
 * every pointer handed out points into it.
 */
#include "host/plugin_module.h"

#include <dlfcn.h>

#include <cstring>

PluginModule::~PluginModule() {
    // library_ is null when Load never ran or dlopen failed; after a later check fails the library
    // is still open and is closed here.
    if (library_) dlclose(library_);
}

bool PluginModule::Load(const std::string& path, std::string& error) {
    // A name without a slash would be searched for along the library path: always give a path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every undefined symbol now, so a module missing a dependency fails here
    // rather than at its first call; RTLD_LOCAL keeps its symbols out of the global namespace.
    library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* reason = dlerror();
        error = "cannot load the plug-in " + path + (reason ? std::string(": ") + reason : "");
        return false;
    }
    properties_ = static_cast<const PiPropertyList*>(dlsym(library_, PI_PROPERTY_LIST_SYMBOL));
    terminology_ = static_cast<const PiTerminology*>(dlsym(library_, PI_TERMINOLOGY_SYMBOL));
    // A negative count, or a positive count without an array, counts as no list, so Find's loop
    // only indexes an array that exists.
    if (!properties_ || properties_->count < 0 || (properties_->count > 0 && !properties_->properties)) {
        error = path + " has no property list";
        return false;
    }
    const PiProperty* kind = Find(kPiPropKind);
    uint32_t kindCode = 0;
    // The kind is read only when its value is exactly four bytes, through memcpy so that no
    // unaligned read happens; any other length leaves 0, which fails the check below.
    if (kind && kind->length == sizeof kindCode) std::memcpy(&kindCode, kind->data, sizeof kindCode);
    if (kindCode != kPiKindFilter) {
        error = path + " is not a filter plug-in";
        return false;
    }
    const std::string entry = Text(kPiPropEntryPoint);
    // An absent or empty entry-point property gives null without calling dlsym.
    entryPoint_ = entry.empty() ? nullptr : reinterpret_cast<PiEntryPoint>(dlsym(library_, entry.c_str()));
    if (!entryPoint_) {
        error = path + " does not export its entry point" + (entry.empty() ? "" : " " + entry);
        return false;
    }
    return true;
}

const PiProperty* PluginModule::Find(uint32_t key) const {
    if (!properties_) return nullptr;
    for (int i = 0; i < properties_->count; ++i) {
        const PiProperty& p = properties_->properties[i];
        if (p.vendor == kPiVendorHost && p.key == key) return &p;
    }
    return nullptr;
}

std::string PluginModule::Text(uint32_t key) const {
    const PiProperty* p = Find(key);
    if (!p || !p->data) return "";
    const char* text = static_cast<const char*>(p->data);
    // strnlen stops at the first zero or at the property's length, so a value without a
    // terminating zero still gives at most length characters.
    return std::string(text, strnlen(text, p->length));
}
