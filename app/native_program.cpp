#include "app/native_program.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/live_links.h"
#include "app/osc_points.h"
#include "app/read_command_line.h"
#include "app/start_up.h"
#include "backends/common/backends.h"
#include "backends/common/quit_signals.h"
#include "backends/live_midi/live_midi.h"
#include "commands/key_handler.h"
#include "files/temporary_files.h"
#include "program/program.h"
#include "session/backend_choice.h"
#include "session/exit_status.h"

namespace {
// A run ended by a quit signal, after its whole end sequence: 128 + the signal's number, as a shell
// reports a program the signal ended.
constexpr int kSignalStatusBase = 128;

// A run cut off (SIGKILL, a power cut) left the temporary files of its outputs in the folder it
// ran in; they go before this run makes its own.
void RemoveLeftOversHere() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return;
  for (const std::string& path : qel::io::RemoveLeftOverFiles(folder.string()))
    std::fprintf(stderr, "qel30g8: removed %s, left by a run that was cut off\n", path.c_str());
}

}  // namespace

namespace qel {

int RunNativeProgram(int argc, char** argv) {
  using namespace qel::io;
  int exit_status = 0;
  std::optional<RunInputs> run = qel::ReadCommandLine(argc, argv, Host::kNative, &exit_status);
  if (!run) return exit_status;
  if (run->options.action == Action::ListMidiPorts)
    return ListMidiPorts(run->options) ? 0 : kBadCommandLineStatus;
  RemoveLeftOversHere();
  if (!qel::OpenLiveOut(*run) || !qel::OpenLiveIn(*run) || !qel::OpenOsc(*run))
    return kBadCommandLineStatus;
  std::string error;
  std::unique_ptr<System> system =
      ChooseBackend(run->options, Host::kNative) == BackendKind::kHeadless
          ? MakeHeadlessSystem(run->options, run->replay, run->live)
          : MakeSdlSystem(*run, &error);
  if (!system) {
    std::fprintf(stderr, "qel30g8: %s\n", error.c_str());
    return 1;
  }
  auto program = std::make_unique<qel::Program>(*system, qel::CommandUpCalls());
  std::optional<qel::OscPointSender> points;
  if (run->live.osc_out) {
    points.emplace(system->screen(), *run->live.osc_out);
    program->observer = &*points;
  }
  const int status = qel::RunQel30g8(*program);
  // A run that ended before its first drawing (its title program missing, corrupt or not
  // started) made nothing worth keeping: no output is written, so every earlier file of their
  // names stays as it was (those begun are abandoned with the machine).
  if (status != 0) return status;
  if (!system->Finish()) return kOutputFailedStatus;
  const int quit_signal = QuitSignalNumber();
  return quit_signal != 0 ? kSignalStatusBase + quit_signal : 0;
}

}  // namespace qel
