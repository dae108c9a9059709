// A tuned note in MIDI: the nearest key with a pitch bend (over a range of kBendRange_semitones,
// set with its RPN), or the key retuned by a MIDI Tuning Standard real-time single-note tuning
// change. Pitch bends rotate over channels, so that two notes sounding together never share one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "midi/midi_bytes.h"

namespace qel::io {

enum class TuningForm { kPitchBend, kTuningMessage };
inline constexpr TuningForm kDefaultTuningForm = TuningForm::kPitchBend;
// "bend" and "mts", as options name the forms.
std::optional<TuningForm> TuningFormNamed(std::string_view name);

inline constexpr int kBendRange_semitones = 2;
inline constexpr uint16_t kBendCentre = 8192;
// The percussion channel (10, counted from 0) is left out of the rotation.
inline constexpr uint8_t kPercussionChannel = 9;

struct TunedPitch {
  uint8_t key = 60;             // the nearest key
  uint16_t bend = kBendCentre;  // 0..16383 over +-kBendRange_semitones
  // The single-note tuning change's frequency: a key of twelve-tone equal temperament and the
  // fraction of a semitone above it in 14 bits.
  uint8_t semitone = 60;
  uint16_t fraction = 0;
};

// None outside MIDI's keys or for no frequency.
std::optional<TunedPitch> TunePitch(double freq_hz);

// What sets a channel up for the form, sent before its first note: the pitch bend range's RPN, or
// the RPN that selects tuning program 0 (the one the changes retune); each ends with the null RPN.
std::vector<MidiBytes> ChannelSetup(TuningForm form, uint8_t channel);
// The message that goes just before the note on: the channel's pitch bend, or the single-note
// tuning change of the key (a whole system exclusive message, F0 to F7).
MidiBytes PitchMessage(TuningForm form, uint8_t channel, const TunedPitch& pitch);

// The channels pitch bends rotate over: from first on, every channel but the percussion one.
class BendChannels {
 public:
  static constexpr int kCount = 15;
  explicit BendChannels(uint8_t first = 0) : next_(first == kPercussionChannel ? 10 : first) {}
  uint8_t Next();
  // All kCount channels, from the first.
  static std::vector<uint8_t> All(uint8_t first = 0);

 private:
  uint8_t next_;
};

}  // namespace qel::io
