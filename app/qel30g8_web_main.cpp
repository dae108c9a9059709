// QEL30G8 in a web page: the same start-up and main loop on the page's machine. The title program
// and its file check belong to the native program; the page shows the title picture itself. The
// page passes its URL parameters as the command line.
#include <cstdio>
#include <memory>
#include <string>

#include "app/start_up.h"
#include "commands/key_handler.h"
#include "backends/common/backends.h"
#include "session/command_line.h"
#include "session/information_text.h"
#include "program/program.h"

int main(int argc, char** argv) {
  using namespace qel::platform;
  std::string error;
  const std::optional<Options> options = ParseCommandLine(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "qel30g8: %s\n", error.c_str());
    return 2;
  }
  if (options->action != Action::Run) {
    std::fputs(InformationText(options->action).c_str(), stdout);
    return 0;
  }
  const std::optional<RunInputs> run = qel::PrepareRun(*options);
  if (!run) return 2;
  std::unique_ptr<System> system = MakeWebSystem(*run);
  auto program = std::make_unique<qel::Program>(*system, qel::CommandUpCalls());
  system->RunTitleProgram(qel::kTitleFile, &error);
  qel::RunAfterTitle(*program);
  system->Finish();
  return 0;
}
