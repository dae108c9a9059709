// QEL30G8 in a web page: the same start-up and main loop on the page's machine. The title program
// and its file check belong to the native program; the page shows the title picture itself. The
// page passes its URL parameters as the command line. MIDI in is the page's own (Web MIDI), made
// with its machine.
#include <cstdio>
#include <memory>
#include <string>

#include "app/read_command_line.h"
#include "app/start_up.h"
#include "backends/common/backends.h"
#include "commands/key_handler.h"
#include "program/program.h"
#include "session/backend_choice.h"
#include "session/exit_status.h"

int main(int argc, char** argv) {
  using namespace qel::io;
  int exit_status = 0;
  const std::optional<RunInputs> run = qel::ReadCommandLine(argc, argv, Host::kPage, &exit_status);
  if (!run) return exit_status;
  if (run->options.action == Action::ListMidiPorts) {
    std::fputs("qel30g8: a page has no --midi-ports: it lists the browser's MIDI ports itself\n",
               stderr);
    return kBadCommandLineStatus;
  }
  if (run->options.follow == Follow::kJackTransport) {
    std::fputs(
        "qel30g8: a page has no JACK transport to follow: follow=midi follows MIDI clock "
        "coming in through Web MIDI\n",
        stderr);
    return kBadCommandLineStatus;
  }
  // The page's own machine, the one backend a page has (ChooseBackend).
  std::unique_ptr<System> system = MakeWebSystem(*run);
  auto program = std::make_unique<qel::Program>(*system, qel::CommandUpCalls());
  std::string error;
  system->RunTitleProgram(qel::kTitleFile, &error);
  qel::RunAfterTitle(*program);
  // A file the run made that could not be kept (no free numbered name, say) ends it as natively.
  return system->Finish() ? 0 : kOutputFailedStatus;
}
