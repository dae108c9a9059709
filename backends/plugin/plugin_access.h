// The plugin's UI reaches its plugin directly (the host allows it: the framework's direct access),
// for the screen the program shows and to hand it keys.
#pragma once

#include "backends/plugin/plugin_instance.h"

namespace qel::io {

// plugin: the framework's pointer to the plugin instance.
PluginInstance& PluginInstanceOf(void* plugin);

}  // namespace qel::io
