// What live out and live in share: the MIDI systems RtMidi reaches (the ALSA sequencer, JACK), a
// quiet connection to one, and the ports it lists.
#pragma once

#include <RtMidi.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "session/command_line.h"

namespace qel::io {

inline constexpr char kClientName[] = "The Zelvarine";  // also live out's virtual port's name

struct MidiSystem {
  MidiApi api;
  RtMidi::Api rt_api;
  const char* name;
  const char* absent;  // why it cannot be reached, when it cannot
};

// The systems the options let live MIDI use, in the order they are tried.
std::vector<const MidiSystem*> SystemsFor(MidiApi api);

// The libraries underneath write their complaints on standard error; the program says itself
// what went wrong, once and clearly.
void SilenceLibraries();
// RtMidi's errors, once connected, go to a text of the caller's (nullptr: nowhere).
void KeepRtMidiError(RtMidiError::Type type, const std::string& text, void* kept);

// RtMidi warns on std::cerr while it connects, before a callback can take its warnings: what it
// says there goes here instead.
class CerrCaught {
 public:
  CerrCaught() : old_(std::cerr.rdbuf(caught_.rdbuf())) {}
  ~CerrCaught() { std::cerr.rdbuf(old_); }
  CerrCaught(const CerrCaught&) = delete;
  CerrCaught& operator=(const CerrCaught&) = delete;
  bool any() const { return !caught_.str().empty(); }

 private:
  std::ostringstream caught_;
  std::streambuf* old_;
};

// An output or input (Port: RtMidiOut, RtMidiIn) of the system, or nullptr when the system cannot
// be reached; its errors go to *complaint.
template <typename Port>
std::unique_ptr<Port> Connect(const MidiSystem& system, std::string* complaint,
                              const std::string& client = kClientName) {
  SilenceLibraries();
  CerrCaught caught;
  try {
    auto port = std::make_unique<Port>(system.rt_api, client);
    if (caught.any()) return nullptr;  // JACK: no server to connect to
    port->setErrorCallback(KeepRtMidiError, complaint);
    return port;
  } catch (const RtMidiError&) {
    return nullptr;  // ALSA: no sequencer
  }
}

std::vector<std::string> PortNames(RtMidi& midi);
// A port's name has the part asked for in it, in either case.
bool ContainsFolded(std::string_view text, std::string_view part);

}  // namespace qel::io
