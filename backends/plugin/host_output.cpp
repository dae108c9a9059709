/*
 * Resamples the program's sound to the host's rate and places its MIDI events, both from one count
 * of rendered frames, so sound and notes cannot drift apart. Render first makes sure the ring
 * covers the whole block, then sends the events due in it, then interpolates.
 */
#include "backends/plugin/host_output.h"

#include <algorithm>

#include "machine/sound/music_player.h"

namespace qel::io {

void HostOutput::SetRate(uint32_t rate_hz) {
  if (rate_hz == 0 || rate_hz == rate_hz_) return;
  // Uses the old rate and frame count, so it must come before both are replaced.
  origin_sample_ += frames_ * kSampleRate_hz / rate_hz_;
  frames_ = 0;
  rate_hz_ = rate_hz;
}

int64_t HostOutput::FrameOf(int64_t sample) const {
  const int64_t from_origin = std::max<int64_t>(sample - origin_sample_, 0);
  // At 48000 Hz sample 1 falls at frame 1.09, so it rounds up to 2.
  return (from_origin * rate_hz_ + kSampleRate_hz - 1) / kSampleRate_hz;  // the first at or after
}

void HostOutput::Render(PluginBridge& bridge, float* out, uint32_t frames, bool muted,
                        MidiSink& sink) {
  if (frames == 0) return;
  // The program's sample under the block's last frame, and the one after it for interpolating.
  const int64_t last_index = origin_sample_ + (frames_ + frames - 1) * kSampleRate_hz / rate_hz_;
  // A first block of 512 frames at 44100 Hz ends on sample 511 and needs 513.
  const int64_t needed = last_index + 2 - popped_;
  bridge.ahead_samples.store(std::max<int64_t>(4410, 2 * needed), std::memory_order_relaxed);
  if (needed > int64_t(bridge.sound.size())) {
    std::fill(out, out + frames, 0.0f);
    if (!bridge.ended.load(std::memory_order_acquire))
      bridge.underruns.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  TimedMidi event;
  const int64_t block_end = frames_ + frames;
  while (bridge.midi.Peek(&event) && FrameOf(event.sample) < block_end) {
    bridge.midi.Pop(&event);
    // An event whose frame has already passed goes out at frame 0.
    sink.Write(uint32_t(std::max<int64_t>(FrameOf(event.sample) - frames_, 0)), event);
  }
  for (uint32_t f = 0; f < frames; ++f) {
    const int64_t at = (frames_ + f) * kSampleRate_hz;
    const int64_t index = origin_sample_ + at / rate_hz_;
    while (popped_ < index + 2) {
      before_ = last_;
      bridge.sound.Pop(&last_);
      ++popped_;
    }
    const float share = float(at % rate_hz_) / float(rate_hz_);
    const float value = float(before_) + float(last_ - before_) * share;
    out[f] = muted ? 0.0f : value * (1.0f / 32768.0f);
  }
  frames_ = block_end;
  bridge.taken_samples.store(popped_, std::memory_order_release);
}

}  // namespace qel::io
