#include "host/about_command.h"

#include "filter/plugin_api.h"

int ShowAbout(const PluginModule& module) {
    int16_t result = 0;
    // About uses no globals and no parameter block: the host hands over nothing but the result.
    module.EntryPoint()(kPiSelectorAbout, nullptr, nullptr, &result);
    return result;
}
