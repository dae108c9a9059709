// The program a plugin runs: the same start values, tables and main loop as every other host,
// after the title the plugin does not show.
#include "backends/plugin/plugin_program.h"

#include <memory>

#include "app/start_up.h"
#include "commands/key_handler.h"
#include "program/program.h"
#include "program/random_source.h"

namespace qel::io {

std::string_view PluginProgramEngine() { return RandomSource::kEngineName; }

void RunPluginProgram(System& system) {
  auto program = std::make_unique<Program>(system, CommandUpCalls());
  RunAfterTitle(*program);
}

}  // namespace qel::io
