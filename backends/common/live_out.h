// Live out: the notes sent to a MIDI port as they are heard (--midi-out, Ctrl+F10 in the window).
// The backends feed it; what carries the notes (RtMidi, or nothing in the headless-only build)
// comes from the program's main. Times are on the steady clock (SteadyNowNs, wall_clock.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/sound/music_player.h"
#include "midi/tuned_pitch.h"

namespace qel::io {

class LiveOut {
 public:
  virtual ~LiveOut() = default;

  // Opens the port the options name (or the virtual port); the program change goes out before
  // the first note. False with a message naming the port and the ports there are.
  virtual bool Open(std::string* error) = 0;
  // Note offs for every sounding note and all notes off, then the port is closed.
  virtual void Close() = 0;
  // Open and not lost.
  virtual bool is_open() const = 0;
  // The port's name as the system gives it ("The Zelvarine" for the virtual port).
  virtual std::string port_name() const = 0;

  // A sound heard from on_ns to off_ns at MIDI note key; the sound's whole length (its rest after
  // articulation too) ends at end_ns. Calls come in time order.
  struct LiveNote {
    int64_t on_ns = 0, off_ns = 0, end_ns = 0;
    int key = 60;
    // With a tuning: the note's exact pitch (key is its key), which goes out as --tuning-midi
    // says.
    std::optional<TunedPitch> tuned;
    // The music's tempo at the note, which MIDI clock (--midi-clock) follows.
    int quarters_per_minute = 120;
    NotePart part;  // its voice (--midi-voices) and downbeat (--midi-velocity accent)
    // The first note of a drawing: the clock's Start goes with it, where music resuming after a
    // pause or a rest has Continue.
    bool from_start = false;
  };
  virtual void Note(const LiveNote& note) = 0;
  // Every sounding note off and all notes off at at_ns, after what is due before it.
  virtual void SilenceAt(int64_t at_ns) = 0;
  // The same at once; notes not yet sent are dropped.
  virtual void SilenceNow() = 0;
  // A port that went away closes live out; the first call after that returns what happened
  // (already said on standard error), later ones "".
  virtual std::string TakeLostMessage() = 0;
};

class MidiInput;
class OscIn;
class OscOut;

// What a run is connected to live: the notes out, MIDI in and a leader to follow, OSC in and out
// (nullptr: none).
struct LiveLinks {
  std::shared_ptr<LiveOut> out;
  std::shared_ptr<MidiInput> in;
  std::shared_ptr<OscIn> osc_in;
  std::shared_ptr<OscOut> osc_out;
};

}  // namespace qel::io
