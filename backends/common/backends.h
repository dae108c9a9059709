// Creating the machine the program runs on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backends/common/live_out.h"
#include "backends/common/midi_input.h"
#include "machine/system.h"
#include "session/command_line.h"
#include "session/session_journal.h"

namespace qel::io {

// What a run starts from: the command line's options, for --replay the journal read and checked,
// live MIDI out (--midi-out, and Ctrl+F10 in the window) and MIDI in (--midi-in, --follow, and
// Ctrl+F12 in the window), open already if asked for.
struct RunInputs {
  Options options;
  std::optional<SessionJournal> replay;
  LiveLinks live;
};

// No window, no sound device: a virtual clock, scripted keys, files out. Also what tests use.
// With live out or in the virtual clock is held to real time.
std::unique_ptr<System> MakeHeadlessSystem(const Options& options,
                                           std::optional<SessionJournal> replay = std::nullopt,
                                           LiveLinks live = {});
// A real window with sound; nullptr with a message in *error when no window can be opened.
std::unique_ptr<System> MakeSdlSystem(const RunInputs& run, std::string* error);
// A web page: the canvas, the page's keys, Web Audio (built with emscripten only).
std::unique_ptr<System> MakeWebSystem(const RunInputs& run);

}  // namespace qel::io
