/*
 * Turns a command line into the inputs of a run, or into an exit status when the program ends
 * here. *exit_status is written only along with a nullopt result.
 */
#include "app/read_command_line.h"

#include <cstdio>
#include <string>

#include "app/start_up.h"
#include "session/command_line.h"
#include "session/exit_status.h"
#include "session/information_text.h"

namespace qel {

std::optional<io::RunInputs> ReadCommandLine(int argc, const char* const* argv,
                                                   io::Host host, int* exit_status) {
  using namespace io;
  std::string error;
  const std::optional<Options> options = ParseCommandLine(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "qel30g8: %s%s\n", error.c_str(),
                 host == Host::kNative ? "; try --help" : "");
    *exit_status = kBadCommandLineStatus;
    return std::nullopt;
  }
  // nullopt is not always a failure: here the status is the answer's own. Coming before
  // PrepareRun, this loads no journal or tuning.
  if (AnsweredAtOnce(options->action)) {
    *exit_status = AnswerAtOnce(options->action);
    return std::nullopt;
  }
  // The ports are the native main's to list.
  if (options->action == Action::ListMidiPorts) return RunInputs{*options};
  std::optional<RunInputs> run = PrepareRun(*options);
  if (!run) *exit_status = kBadCommandLineStatus;
  return run;
}

}  // namespace qel
