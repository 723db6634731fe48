// A filter module loaded from its file: its property list, its terminology and its entry point, found
// by the name the property list gives.
#pragma once

#include <string>

#include "filter/plugin_api.h"

class PluginModule {
  public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the module at `path`; false with a reason when it is missing or is not a filter module.
    bool Load(const std::string& path, std::string& error);

    const PiPropertyList& Properties() const { return *properties_; }
    // The terminology, or null when the module exports none.
    const PiTerminology* Terminology() const { return terminology_; }
    PiEntryPoint EntryPoint() const { return entryPoint_; }
    // The property with `key` from the host's vendor, or null.
    const PiProperty* Find(uint32_t key) const;
    // A property's value as text (for zero-terminated text properties), empty when absent.
    std::string Text(uint32_t key) const;

  private:
    void* library_ = nullptr;
    const PiPropertyList* properties_ = nullptr;
    const PiTerminology* terminology_ = nullptr;
    PiEntryPoint entryPoint_ = nullptr;
};
