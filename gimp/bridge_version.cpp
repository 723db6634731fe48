// The version record the GIMP bridge exports, from which the module tells which host it runs under.
#include "filter/plugin_api.h"

extern "C" __attribute__((visibility("default"))) const PiHostVersion PluginHostVersion = {
    sizeof(PiHostVersion), "sheenova-shader-gimp", 1, 0, 0, 1, 0, 1,
};
