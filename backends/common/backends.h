// Creating the machine the program runs on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "machine/system.h"
#include "session/command_line.h"
#include "session/session_journal.h"

namespace qel::platform {

// What a run starts from: the command line's options and, for --replay, the journal read and
// checked.
struct RunInputs {
  Options options;
  std::optional<SessionJournal> replay;
};

// No window, no sound device: a virtual clock, scripted keys, files out. Also what tests use.
std::unique_ptr<System> MakeHeadlessSystem(const Options& options,
                                           std::optional<SessionJournal> replay = std::nullopt);
// A real window with sound; nullptr with a message in *error when no window can be opened.
std::unique_ptr<System> MakeSdlSystem(const RunInputs& run, std::string* error);
// A web page: the canvas, the page's keys, Web Audio (built with emscripten only).
std::unique_ptr<System> MakeWebSystem(const RunInputs& run);

}  // namespace qel::platform
