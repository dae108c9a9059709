// The command line. With no arguments the program is the plain system; the
// options add headless runs, scripted keys and the outputs that users and tests need.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/sound/tuning.h"
#include "machine/system.h"
#include "midi/tuned_pitch.h"
#include "session/key_script.h"

namespace qel::io {

// What the command line asks for: a run, or only the usage, the version or the MIDI ports on
// standard output.
enum class Action { Run, ShowHelp, ShowVersion, ListMidiPorts };

// The MIDI system live out goes through; any: the ALSA sequencer if it is there, else JACK.
// --follow: the music keeps its own tempo, or takes it from MIDI clock in or the JACK transport.
enum class Follow { kNone, kMidiClock, kJackTransport };

enum class MidiApi { kAny, kAlsa, kJack };

// Where OSC comes in or goes out: a host's name or address, and a UDP port.
struct OscEndpoint {
  std::string host;
  int port = 0;
  bool operator==(const OscEndpoint&) const = default;
};

struct Options {
  Action action = Action::Run;
  bool headless = false;
  std::vector<ScriptItem> script;
  std::optional<double> clock_seconds;  // time of day at start, seconds since midnight
  std::optional<Date> date;
  double speed = 10000;  // keyboard reads per second
  bool speed_max = false;
  std::optional<double> max_seconds;  // headless default: 60
  std::string screenshot, wav, music_log, text_dump, midi;
  std::string video;       // headless only
  int video_scale = 2;     // pixels a side for each screen pixel
  std::string paths_from;  // the folder relative file names are taken from; empty: the working one
  std::string files_dir;   // the folder to run in, for the launcher; empty: its own choice
  std::string journal;     // the session's journal, written at the end
  std::string replay;      // a journal to replay instead of the keys and the clock
  bool progress = false;   // the progress line even where standard error is no terminal
  std::optional<std::string> midi_out;  // live out to the port so named; "": the virtual port
  MidiApi midi_api = MidiApi::kAny;
  int midi_program = 81;    // General MIDI's numbering, from 1: the square lead
  bool midi_clock = false;  // live out sends MIDI clock (24 a quarter note, Start and Stop) too
  int midi_latency_ms = 0;  // every live event this much later (earlier when below 0)
  int midi_channel = 1;     // live out's channel, from 1
  bool midi_voices_split = false;      // the y voice on the channel after midi_channel
  int midi_velocity = 100;             // every live note's
  bool midi_accent = false;            // the metre's downbeats stronger, instead of midi_velocity
  std::optional<std::string> midi_in;  // MIDI in from the port so named; "": the virtual port
  std::string midi_map;                // the MIDI map file; empty: the default one, if there
  Follow follow = Follow::kNone;       // what the music's tempo and transport follow
  std::optional<OscEndpoint> osc_in;   // OSC in, bound to this address (127.0.0.1 unless given)
  std::optional<OscEndpoint> osc_out;  // notes and points sent to this address
  std::string tuning_file;             // a Scala scale (.scl) the notes are tuned to
  std::string keyboard_map;            // its Scala keyboard map (.kbm); empty: keys onto degrees
  TuningForm tuning_midi = kDefaultTuningForm;  // how MIDI carries the tuned pitches

  // Not from the command line: given by the program before the machine starts.
  std::string engine;            // the random source's engine, for the journal
  std::optional<Tuning> tuning;  // tuning_file's and keyboard_map's, or a replay's journal's
};

// Returns nullopt with a message naming the bad option or value.
std::optional<Options> ParseCommandLine(int argc, const char* const* argv, std::string* error);
std::string UsageText();

// The tunings installed with the program (share/qel30g8/tunings; tunings/ in the source), as the
// usage lists them.
struct ShippedTuning {
  std::string_view file, what;
};
std::span<const ShippedTuning> ShippedTunings();

// An option as the usage and the manual page describe it, in the usage's order.
struct OptionDoc {
  std::string_view name, short_name;  // short_name empty: none
  std::string_view value;             // empty: the option takes none
  std::string_view meaning;
};
std::vector<OptionDoc> OptionDocs();

}  // namespace qel::io
