// QEL30G8: chaotic maps drawn and played at once.
#include <cstdio>
#include <memory>
#include <string>

#include "frame/program.h"
#include "frame/start_up.h"
#include "platform/backends.h"
#include "platform/command_line.h"

// Turns the command line into options, builds a headless or SDL system from them and runs the
// program on it. A bad command line exits with 2, a system that cannot be made with 1.
int main(int argc, char** argv) {
  using namespace qel::platform;
  std::string error;
  const std::optional<Options> options = ParseCommandLine(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "qel30g8: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  std::unique_ptr<System> system =
      options->headless ? MakeHeadlessSystem(*options) : MakeSdlSystem(*options, &error);
  if (!system) {
    std::fprintf(stderr, "qel30g8: %s\n", error.c_str());
    return 1;
  }
  // Holds a reference to the system, so it must be destroyed first.
  auto program = std::make_unique<qel::Program>(*system);
  const int status = qel::RunQel30g8(*program);
  system->Finish();
  return status;
}
