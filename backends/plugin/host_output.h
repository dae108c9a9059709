// The host's side of the plugin, on its audio thread: each block takes the program's sound from the
// ring at the host's sample rate (linear interpolation between the program's 44100 Hz samples) and
// hands each MIDI event over at its frame. It never waits, allocates or locks: a ring short of a
// whole block gives the block silence and counts an underrun, and the program's time stands still
// for it, so the notes keep their places relative to one another.
#pragma once

#include <cstdint>

#include "backends/plugin/plugin_bridge.h"

namespace qel::io {

// Where the host's MIDI out takes an event: frame within the block.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  virtual void Write(uint32_t frame, const TimedMidi& event) = 0;
};

class HostOutput {
 public:
  // From here on the host runs at rate_hz; the program's timeline carries on where it is.
  void SetRate(uint32_t rate_hz);
  uint32_t rate_hz() const { return rate_hz_; }
  // One block of frames into out (mono); muted: silence, the notes still go out.
  void Render(PluginBridge& bridge, float* out, uint32_t frames, bool muted, MidiSink& sink);

 private:
  // The host frame, counted from the rate's origin, at which the program's sample plays.
  int64_t FrameOf(int64_t sample) const;

  uint32_t rate_hz_ = 44100;
  int64_t origin_sample_ = 0;  // the program's sample at frame 0 of this rate
  int64_t frames_ = 0;         // host frames rendered at this rate
  int64_t popped_ = 0;         // samples taken from the ring
  // The last two samples taken: those at popped_ - 2 and popped_ - 1.
  int16_t before_ = 0, last_ = 0;
};

}  // namespace qel::io
