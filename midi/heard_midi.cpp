#include "midi/heard_midi.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qel::io {
namespace {

uint32_t UsPerQuarter(int tempo) { return uint32_t(std::lround(60e6 / tempo)); }

// Sample positions to ticks through the file's own tempo map, so that a player of the file puts
// every event within half a tick of the time it was heard, however many tempo changes came first.
class TickMap {
 public:
  explicit TickMap(int sample_rate_hz) : us_per_sample_(1e6 / sample_rate_hz) {}

  int64_t TickAt(int64_t sample) const {
    const Segment* s = &segments_.front();
    for (const Segment& candidate : segments_)
      if (candidate.sample <= sample) s = &candidate;
    const double ticks = (double(sample) * us_per_sample_ - s->time_us) *
                         HeardMidi::kTicksPerQuarter / s->us_per_quarter;
    return s->tick + std::max<int64_t>(0, std::llround(ticks));
  }

  // The tempo from sample on; returns the tick at which the file changes it.
  int64_t Change(int64_t sample, uint32_t us_per_quarter) {
    if (segments_.empty()) {
      segments_.push_back({0, 0, 0, us_per_quarter});
      return 0;
    }
    const int64_t tick = TickAt(sample);
    const Segment& last = segments_.back();
    const double time_us =
        last.time_us + double(tick - last.tick) * last.us_per_quarter / HeardMidi::kTicksPerQuarter;
    if (tick == last.tick) segments_.pop_back();
    segments_.push_back({sample, tick, time_us, us_per_quarter});
    return tick;
  }

 private:
  struct Segment {
    int64_t sample;  // where the tempo was set
    int64_t tick;    // where the file sets it
    double time_us;  // the file's time at that tick
    uint32_t us_per_quarter;
  };
  double us_per_sample_;
  std::vector<Segment> segments_;
};

struct TimedEvent {
  int64_t tick;
  MidiBytes bytes;
};

// A system exclusive message (F0 .. F7) as a file holds it: its length after the F0.
MidiBytes FileEvent(MidiBytes message) {
  if (message.empty() || message[0] != 0xF0) return message;
  MidiBytes event{0xF0};
  PutVarLen(event, uint32_t(message.size() - 1));
  event.insert(event.end(), message.begin() + 1, message.end());
  return event;
}

bool IsNoteOff(const TimedEvent& e) { return (e.bytes[0] & 0xF0) == 0x80; }

void PutMetaText(MidiBytes& out, uint8_t type, std::string_view text) {
  out.insert(out.end(), {0xFF, type});
  PutVarLen(out, uint32_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// A track chunk of events in time order, ending with the end-of-track event.
MidiBytes Track(std::string_view name, const std::vector<TimedEvent>& events) {
  constexpr int64_t kMaxDelta = 0x0FFFFFFF;  // what four bytes of seven bits hold
  MidiBytes body;
  PutVarLen(body, 0);
  PutMetaText(body, 0x03, name);
  int64_t at = 0;
  for (const TimedEvent& e : events) {
    // A pause longer than a delta can hold (an hour or so) is carried by empty text events.
    for (; e.tick - at > kMaxDelta; at += kMaxDelta) {
      PutVarLen(body, uint32_t(kMaxDelta));
      PutMetaText(body, 0x01, "");
    }
    PutVarLen(body, uint32_t(e.tick - at));
    at = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  MidiBytes chunk;
  PutChunk(chunk, "MTrk", body);
  return chunk;
}

}  // namespace

std::optional<int> NearestMidiNote(double freq_hz) {
  const std::optional<TunedPitch> pitch = TunePitch(freq_hz);
  if (!pitch) return std::nullopt;
  return int(pitch->key);
}

HeardMidi::HeardMidi(int64_t start_sample, int tempo, int sample_rate_hz,
                     std::optional<TuningForm> tuned)
    : start_sample_(start_sample), sample_rate_hz_(sample_rate_hz), tuned_(tuned) {
  tempos_.push_back({0, tempo});
}

void HeardMidi::SetTempo(int64_t sample, int tempo) {
  if (tempo == tempos_.back().tempo) return;
  tempos_.push_back({std::max<int64_t>(0, sample - start_sample_), tempo});
}

void HeardMidi::Tune(int64_t sample, TuningForm form) {
  if (tuned_) return;
  tuned_ = form;
  tuned_from_sample_ = std::max<int64_t>(0, sample - start_sample_);
}

void HeardMidi::AddNote(int64_t onset_sample, int64_t sound_samples, double freq_hz) {
  const std::optional<TunedPitch> pitch = TunePitch(freq_hz);
  if (!pitch) {
    ++left_out_;
    return;
  }
  const int64_t on = onset_sample - start_sample_;
  if (on < 0) return;  // began before the file did
  notes_.push_back({on, on + sound_samples, *pitch, tuned_.has_value()});
}

MidiBytes HeardMidi::Bytes() const {
  TickMap map(sample_rate_hz_);
  std::vector<TimedEvent> tempo_events, note_events;
  for (const TempoChange& change : tempos_) {
    const uint32_t us = UsPerQuarter(change.tempo);
    MidiBytes event{0xFF, 0x51, 0x03};
    PutBigEndian(event, us, 3);
    tempo_events.push_back({map.Change(change.sample, us), std::move(event)});
  }
  const bool bends = tuned_ == TuningForm::kPitchBend;
  const std::vector<uint8_t> channels = bends ? BendChannels::All() : std::vector<uint8_t>{0};
  // Channel 0 plays from the start; the others, and every channel's setup, from the tuning on.
  const int64_t tuned_tick = map.TickAt(tuned_from_sample_);
  for (const uint8_t channel : channels) {
    note_events.push_back({channel == 0 ? 0 : tuned_tick, {uint8_t(0xC0 | channel), kSquareLead}});
    if (tuned_)
      for (MidiBytes& setup : ChannelSetup(*tuned_, channel))
        note_events.push_back({tuned_tick, setup});
  }
  BendChannels rotation;
  for (const Note& note : notes_) {
    const int64_t on = map.TickAt(note.on_sample);
    // A note always lasts at least a tick, so its end never comes before its start.
    const int64_t off = std::max(on + 1, map.TickAt(note.off_sample));
    const uint8_t channel = bends && note.tuned ? rotation.Next() : 0;
    const uint8_t key = note.pitch.key;
    if (note.tuned)
      note_events.push_back({on, FileEvent(PitchMessage(*tuned_, channel, note.pitch))});
    note_events.push_back({on, {uint8_t(0x90 | channel), key, kVelocity}});
    note_events.push_back({off, {uint8_t(0x80 | channel), key, 0}});
  }
  // At one tick a note's end comes before the next one's start: ends sort first.
  std::stable_sort(note_events.begin(), note_events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) {
                     return a.tick < b.tick || (a.tick == b.tick && IsNoteOff(a) && !IsNoteOff(b));
                   });
  MidiBytes out;
  PutHeaderChunk(out, 1, 2, kTicksPerQuarter);
  const MidiBytes tempo_track = Track("Tempo", tempo_events);
  const MidiBytes note_track = Track("Square wave", note_events);
  out.insert(out.end(), tempo_track.begin(), tempo_track.end());
  out.insert(out.end(), note_track.begin(), note_track.end());
  return out;
}

}  // namespace qel::io
