#include "backends/plugin/plugin_instance.h"

#include "backends/plugin/plugin_program.h"
#include "backends/plugin/plugin_system.h"

namespace qel::io {

PluginInstance::PluginInstance(Options options) : bridge_(std::make_unique<PluginBridge>()) {
  options.engine = std::string(PluginProgramEngine());
  program_ = std::thread([this, options] {
    {
      PluginSystem system(options, std::nullopt, *bridge_);
      RunPluginProgram(system);
      system.Finish();
    }
    bridge_->ended.store(true, std::memory_order_release);
  });
}

PluginInstance::~PluginInstance() {
  bridge_->stopping.store(true, std::memory_order_release);
  program_.join();
}

}  // namespace qel::io
