// The program a plugin runs, from the program's top floor (app/plugin_program.cpp), as a program's
// main is: the plugin's machine knows it only by these.
#pragma once

#include <string_view>

#include "machine/system.h"

namespace qel::io {

// The random source's engine, named in the journal.
std::string_view PluginProgramEngine();
// The run from the start values on, on system, to the end of the run.
void RunPluginProgram(System& system);

}  // namespace qel::io
