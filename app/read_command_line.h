// The start every program makes from its command line.
#pragma once

#include <optional>

#include "backends/common/backends.h"
#include "session/backend_choice.h"

namespace qel {

// Parses the command line: a bad one is said on standard error (natively with a pointer to
// --help), --help and --version are answered, a replay's journal is loaded (PrepareRun); for
// --midi-ports the options alone, for the native main to list the ports. The
// run's inputs, or nullopt with the program's exit status in *exit_status when it ends here.
std::optional<io::RunInputs> ReadCommandLine(int argc, const char* const* argv,
                                                   io::Host host, int* exit_status);

}  // namespace qel
