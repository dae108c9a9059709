// MIDI bytes as an input port delivers them, made whole messages: the bytes may come split
// anywhere, a read at a time. Channel messages may use running status; a real-time byte (clock,
// start, stop...) is delivered the moment it comes, even in the middle of another message, and
// leaves that message to go on. System exclusive is skipped whatever its length, in no memory at
// all. Stray data bytes and the undefined status bytes (F4, F5, F9, FD) are ignored; a system
// common or exclusive message cancels running status, as the MIDI standard has it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qel::io {

enum class MidiKind : uint8_t {
  kNoteOff,          // data1 the note, data2 the velocity; a note on of velocity 0 is one too
  kNoteOn,           // data1 the note, data2 the velocity (1..127)
  kPolyPressure,     // data1 the note, data2 the pressure
  kControlChange,    // data1 the controller, data2 its value
  kProgramChange,    // data1 the program
  kChannelPressure,  // data1 the pressure
  kPitchBend,        // value14(): 0..16383, 8192 the middle
  kQuarterFrame,     // MTC: data1 the piece and its value
  kSongPosition,     // value14(): the sixteenth notes since the song's start
  kSongSelect,       // data1 the song
  kTuneRequest,
  kClock,  // 24 a quarter note
  kStart,
  kContinue,
  kStop,
  kActiveSensing,
  kReset,
};

struct MidiMessage {
  MidiKind kind;
  uint8_t channel = 0;  // 0..15 for a channel message, 0 for the rest
  uint8_t data1 = 0;
  uint8_t data2 = 0;

  // A two-byte value, least significant seven bits first (pitch bend, song position).
  constexpr int value14() const { return data1 | data2 << 7; }
  constexpr bool operator==(const MidiMessage&) const = default;
};

class MidiInParser {
 public:
  // The message this byte completes, if any.
  std::optional<MidiMessage> Take(uint8_t byte);

  // Each message the bytes complete, in order, to on_message(const MidiMessage&).
  template <typename OnMessage>
  void Feed(std::span<const uint8_t> bytes, OnMessage&& on_message) {
    for (const uint8_t byte : bytes)
      if (const std::optional<MidiMessage> message = Take(byte)) on_message(*message);
  }

 private:
  uint8_t status_ = 0;    // the status the coming data bytes belong to; 0: none (they are stray)
  bool running_ = false;  // status_ stays after a message (a channel message's running status)
  bool in_sysex_ = false;
  uint8_t data_[2] = {0, 0};
  uint8_t data_count_ = 0;
};

}  // namespace qel::io
