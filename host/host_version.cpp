// The version record this program exports, from which a module tells which host it runs under.
#include "filter/plugin_api.h"

extern "C" __attribute__((visibility("default"))) const PiHostVersion PluginHostVersion = {
    sizeof(PiHostVersion), "shaderhost", 1, 0, 0, 1, 0, 1,
};
