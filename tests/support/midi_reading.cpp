/*
 * Turns the bytes of a Standard MIDI File into notes and tempo changes in seconds. ReadMidi checks
 * the header, has ReadTrack gather the events of each track into one shared list through a
 * bounds-checked Reader, sorts that list by tick, then walks it once. During the walk, tempo
 * events move the tick-to-seconds mapping, and pitch messages go to a PitchTracker, whose state at
 * each note on gives the note's frequency. The walk must follow time order, since both depend on
 * what came before.
 */
#include "tests/support/midi_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace qel::test {
namespace {

struct Event {
  int64_t tick;
  int order;  // file order, for events at one tick
  uint8_t status;
  // A meta event has its type byte first, then its payload; a system exclusive one leaves out the
  // F0, which is in status.
  std::vector<uint8_t> data;
};

// A failed read clears ok_ for good and yields zero or an empty view, so callers may do several
// reads in a row and check ok() once after them.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t Byte() {
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return uint8_t(bytes_[at_++]);
  }
  uint32_t Big(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | Byte();
    return v;
  }
  // Seven bits a byte, high bits first, the top bit meaning that more follow: 81 48 gives 1 * 128
  // + 72 = 200. A fourth byte that still has its top bit set is a failure.
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return v;
  }
  std::string_view Take(size_t n) {
    if (at_ + n > bytes_.size()) {
      ok_ = false;
      return {};
    }
    std::string_view s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The events of one track body; false when it is malformed or not ended.
bool ReadTrack(std::string_view body, int& order, std::vector<Event>& events, int64_t* end_tick) {
  Reader in(body);
  int64_t tick = 0;
  uint8_t running = 0;
  while (in.ok() && !in.done()) {
    tick += in.VarLen();
    uint8_t status = in.Byte();
    Event e{tick, order++, status, {}};
    if (status == 0xFF) {
      const uint8_t type = in.Byte();
      const std::string_view data = in.Take(in.VarLen());
      e.data.push_back(type);
      e.data.insert(e.data.end(), data.begin(), data.end());
      events.push_back(e);
      if (type == 0x2F) {
        *end_tick = tick;
        // The end-of-track event must be the last thing in the body; bytes after it make the track
        // malformed.
        return in.ok() && in.done();
      }
      continue;
    }
    if (status == 0xF0) {  // system exclusive: its length, then what follows the F0
      const std::string_view data = in.Take(in.VarLen());
      e.data.assign(data.begin(), data.end());
      events.push_back(e);
      continue;
    }
    if (status < 0x80) {  // running status: that byte was the first data byte
      e.data.push_back(status);
      e.status = status = running;
      // A data byte before any channel status has nothing to repeat.
      if (running == 0) return false;
    } else {
      running = status;
    }
    const int kind = status >> 4;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    const int size = kind == 0xC || kind == 0xD ? 1 : 2;
    while (int(e.data.size()) < size) e.data.push_back(in.Byte());
    events.push_back(e);
  }
  return false;
}

}  // namespace

std::optional<MidiContent> ReadMidi(std::string_view bytes) {
  Reader in(bytes);
  MidiContent content;
  if (in.Take(4) != "MThd" || in.Big(4) != 6) return std::nullopt;
  content.format = int(in.Big(2));
  content.tracks = int(in.Big(2));
  content.division = int(in.Big(2));
  // A division with its top bit set counts SMPTE frames rather than ticks a quarter, which the
  // tempo arithmetic below cannot use.
  if (!in.ok() || content.division <= 0 || content.division > 0x7FFF) return std::nullopt;
  std::vector<Event> events;
  int order = 0;
  for (int t = 0; t < content.tracks; ++t) {
    if (in.Take(4) != "MTrk") return std::nullopt;
    const std::string_view body = in.Take(in.Big(4));
    int64_t end_tick = 0;
    if (!in.ok() || !ReadTrack(body, order, events, &end_tick)) return std::nullopt;
    content.track_end_ticks.push_back(end_tick);
  }
  if (!in.done()) return std::nullopt;
  // Stable, so that at equal ticks a tempo or bend that comes earlier in the file still takes
  // effect before the note.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });

  // Ticks to seconds, tempo change by tempo change (120 a minute until the first).
  int64_t map_tick = 0;
  double map_s = 0, us_per_quarter = 500000;
  // Counts from the last tempo change, so earlier stretches keep their own tempo. With division
  // 480 at the initial tempo, tick 960 is 960 * 500000 * 1e-6 / 480 = 1 s.
  auto seconds = [&](int64_t tick) {
    return map_s + double(tick - map_tick) * us_per_quarter * 1e-6 / content.division;
  };
  std::map<std::pair<int, int>, std::vector<size_t>> sounding;  // (channel, key) -> notes
  PitchTracker pitches;
  for (const Event& e : events) {
    const double t = seconds(e.tick);
    const int kind = e.status >> 4, channel = e.status & 0x0F;
    if (e.status == 0xFF && e.data[0] == 0x51 && e.data.size() == 4) {
      map_s = t;
      map_tick = e.tick;
      us_per_quarter = double(uint32_t(e.data[1]) << 16 | uint32_t(e.data[2]) << 8 | e.data[3]);
      content.tempos.push_back({t, uint32_t(us_per_quarter)});
    } else if (kind == 0xC) {
      content.programs.push_back(e.data[0]);
    } else if (kind != 0x9 && kind != 0x8) {
      std::vector<uint8_t> message{e.status};
      message.insert(message.end(), e.data.begin(), e.data.end());
      pitches.Take(message);
    } else if (kind == 0x9 && e.data[1] > 0) {
      sounding[{channel, e.data[0]}].push_back(content.notes.size());
      content.notes.push_back(
          {t, -1, e.data[0], channel, e.data[1], pitches.KeyHz(channel, e.data[0])});
    } else if (kind == 0x8 || kind == 0x9) {
      // A note off, or a note on with velocity 0, ends the oldest note still open on that channel
      // and key; one that matches none is ignored.
      std::vector<size_t>& open = sounding[{channel, e.data[0]}];
      if (open.empty()) continue;
      content.notes[open.front()].off_s = t;
      open.erase(open.begin());
    }
  }
  content.bend_ranges = pitches.bend_ranges();
  return content;
}

namespace {
double EqualTempered_hz(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12); }
}  // namespace

PitchTracker::PitchTracker() {
  for (int key = 0; key < 128; ++key) key_hz_[size_t(key)] = EqualTempered_hz(key);
  bend_.fill(8192);
  range_.fill(2);
  // The null parameter number, so data entry changes no range until controllers 101 and 100 have
  // both selected 0.
  rpn_.fill(0x3FFF);
}

void PitchTracker::Take(std::span<const uint8_t> m) {
  if (m.empty()) return;
  const int kind = m[0] >> 4;
  const size_t channel = m[0] & 0x0F;
  if (kind == 0xE && m.size() == 3) {
    bend_[channel] = m[1] | m[2] << 7;
  } else if (kind == 0xB && m.size() == 3 && (m[1] == 101 || m[1] == 100)) {
    const int shift = m[1] == 101 ? 7 : 0;
    // Replaces only its own seven bits: from 3FFF, controller 101 at 0 leaves 007F, then
    // controller 100 at 0 leaves 0.
    rpn_[channel] = (rpn_[channel] & ~(0x7F << shift)) | m[2] << shift;
  } else if (kind == 0xB && m.size() == 3 && m[1] == 6 && rpn_[channel] == 0) {
    range_[channel] = m[2];
    bend_ranges_.push_back(m[2]);
  } else if (m[0] == 0xF0 && m.size() == 12 && m[1] == 0x7F && m[3] == 0x08 && m[4] == 0x02 &&
             m[6] == 1 && m[11] == 0xF7) {
    // A real-time single-note tuning change of one key: its semitone, then 14 bits of fraction.
    key_hz_[m[7] & 0x7F] = EqualTempered_hz(m[8] + (m[9] << 7 | m[10]) / 16384.0);
  }
}

double PitchTracker::KeyHz(int channel, int key) const {
  // 8192 is the centre: a bend of 12288 with a range of 2 is 4096 / 8192 * 2 = 1 semitone up.
  const double bent_semitones = (bend_[size_t(channel)] - 8192) / 8192.0 * range_[size_t(channel)];
  return key_hz_[size_t(key)] * std::pow(2.0, bent_semitones / 12);
}

}  // namespace qel::test
