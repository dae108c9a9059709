/*
 * Opens the live connections a run asks for and leaves them in run.live, from which the machine is
 * later made. Each opener tells its own failure on standard error and returns false, and the
 * caller then starts no run. MIDI in takes the most assembly: bindings, port and leader are got
 * one by one, then moved together into a single MidiInput.
 */
#include "app/live_links.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/midi_input.h"
#include "backends/live_midi/live_midi.h"
#include "backends/osc/osc.h"
#include "session/midi_map.h"

namespace qel {
namespace {

using namespace io;

// The bindings MIDI in goes by: --midi-map's file, else the files' folder's map, else the
// defaults. Every line refused is said with its reason; nullopt when --midi-map's file is refused
// whole.
std::optional<std::vector<MidiBinding>> ChooseBindings(const Options& options,
                                                       const std::string& path) {
  struct stat st {};
  const bool named = !options.midi_map.empty();
  // A named file skips this test, so a missing one still reaches LoadMidiMap instead of quietly
  // giving the defaults. lstat does not follow links: a dangling link under the map's name is
  // loaded as a map too, not taken for no map.
  if (!named && lstat(path.c_str(), &st) != 0) return DefaultMidiBindings();
  MidiMapReading reading = LoadMidiMap(path);
  for (const std::string& refusal : reading.refusals)
    std::fprintf(stderr, "qel30g8: %s: %s\n", path.c_str(), refusal.c_str());
  // Refused lines alone do not cost the rest of the map: the bindings that were read are still
  // used. Only a map refused whole falls through, to end the run if it was named, or to the
  // defaults if it was merely found.
  if (!reading.refused_whole) return std::move(reading.bindings);
  if (named) return std::nullopt;
  std::fprintf(stderr, "qel30g8: MIDI in goes by its default bindings\n");
  return DefaultMidiBindings();
}

}  // namespace

bool OpenLiveOut(RunInputs& run) {
  if (run.options.headless && !run.options.midi_out) return true;
  run.live.out = MakeLiveOut(run.options);
  // Without --midi-out the port is kept unopened, and a null one is no failure; the test for null
  // comes after this for that reason.
  if (!run.options.midi_out) return true;
  std::string error;
  if (!run.live.out) {
    std::fprintf(stderr, "qel30g8: --midi-out: this program has no live MIDI out; start qel30g8\n");
    return false;
  }
  if (!run.live.out->Open(&error)) {
    std::fprintf(stderr, "qel30g8: --midi-out: %s\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "qel30g8: MIDI out to %s\n", run.live.out->port_name().c_str());
  return true;
}

bool OpenLiveIn(RunInputs& run) {
  const Options& options = run.options;
  const bool asked = options.midi_in || options.follow != Follow::kNone;
  // A replay's keys and tempos come from its journal, never from a port.
  if (run.replay || (options.headless && !asked)) return true;
  const std::string map_path = options.midi_map.empty() ? kMidiMapName : options.midi_map;
  std::optional<std::vector<MidiBinding>> bindings = ChooseBindings(options, map_path);
  if (!bindings) return false;
  std::shared_ptr<LiveIn> in = MakeLiveIn(options);
  // A null port gets past here only when neither MIDI in nor a leader was asked for, so in can be
  // used below without another test.
  if (!in && asked) {
    std::fprintf(stderr, "qel30g8: this program has no live MIDI; start qel30g8\n");
    return false;
  }
  if (options.midi_in) {
    std::string error;
    if (!in->Open(&error)) {
      std::fprintf(stderr, "qel30g8: --midi-in: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "qel30g8: MIDI in from %s\n", in->port_name().c_str());
  }
  // Stays null except for JACK transport. Following MIDI clock makes no leader here; it is passed
  // to MidiInput as a flag.
  std::unique_ptr<Leader> leader;
  if (options.follow == Follow::kJackTransport) {
    std::string error;
    leader = MakeJackTransportLeader(&error);
    if (!leader) {
      std::fprintf(stderr, "qel30g8: --follow jack: %s\n", error.c_str());
      return false;
    }
  }
  run.live.in = std::make_shared<MidiInput>(std::move(in), std::move(*bindings),
                                            options.follow == Follow::kMidiClock, std::move(leader),
                                            map_path);
  return true;
}

bool OpenOsc(RunInputs& run) {
  const Options& options = run.options;
  std::string error;
  if (options.osc_in && !run.replay) {
    run.live.osc_in = MakeOscIn(*options.osc_in, &error);
    if (!run.live.osc_in) {
      std::fprintf(stderr, "qel30g8: --osc-in: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "qel30g8: OSC in on %s\n", run.live.osc_in->address().c_str());
  }
  // Unlike OSC in, this is opened in a replay too: sending out does not disturb the keys the
  // journal supplies.
  if (options.osc_out) {
    run.live.osc_out = MakeOscOut(*options.osc_out, &error);
    if (!run.live.osc_out) {
      std::fprintf(stderr, "qel30g8: --osc-out: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "qel30g8: OSC out to %s\n", run.live.osc_out->address().c_str());
  }
  return true;
}

}  // namespace qel
