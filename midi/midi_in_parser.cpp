#include "midi/midi_in_parser.h"

#include <array>

namespace qel::io {
namespace {

// The system messages by their status' low four bits (F0..FF): the kind, and the data bytes a
// system common message takes. kUndefined (its kind unused): ignored, or the exclusive's bounds
// (F0, F7), which Take handles itself.
struct SystemStatus {
  MidiKind kind;
  int data_bytes;
};
constexpr int kUndefined = -1;
constexpr auto kSystemStatuses = std::to_array<SystemStatus>({
    {MidiKind::kReset, kUndefined},  // F0: system exclusive
    {MidiKind::kQuarterFrame, 1},    // F1
    {MidiKind::kSongPosition, 2},    // F2
    {MidiKind::kSongSelect, 1},      // F3
    {MidiKind::kReset, kUndefined},  // F4
    {MidiKind::kReset, kUndefined},  // F5
    {MidiKind::kTuneRequest, 0},     // F6
    {MidiKind::kReset, kUndefined},  // F7: end of exclusive
    {MidiKind::kClock, 0},           // F8
    {MidiKind::kReset, kUndefined},  // F9
    {MidiKind::kStart, 0},           // FA
    {MidiKind::kContinue, 0},        // FB
    {MidiKind::kStop, 0},            // FC
    {MidiKind::kReset, kUndefined},  // FD
    {MidiKind::kActiveSensing, 0},   // FE
    {MidiKind::kReset, 0},           // FF
});

// The channel messages by their status' high four bits (8..E).
struct ChannelStatus {
  MidiKind kind;
  int data_bytes;
};
constexpr auto kChannelStatuses = std::to_array<ChannelStatus>({
    {MidiKind::kNoteOff, 2},
    {MidiKind::kNoteOn, 2},
    {MidiKind::kPolyPressure, 2},
    {MidiKind::kControlChange, 2},
    {MidiKind::kProgramChange, 1},
    {MidiKind::kChannelPressure, 1},
    {MidiKind::kPitchBend, 2},
});

int DataBytes(uint8_t status) {
  return status >= 0xF0 ? kSystemStatuses[status & 0x0F].data_bytes
                        : kChannelStatuses[(status >> 4) - 8].data_bytes;
}

MidiMessage Complete(uint8_t status, const uint8_t (&data)[2]) {
  if (status >= 0xF0) return {kSystemStatuses[status & 0x0F].kind, 0, data[0], data[1]};
  MidiKind kind = kChannelStatuses[(status >> 4) - 8].kind;
  if (kind == MidiKind::kNoteOn && data[1] == 0) kind = MidiKind::kNoteOff;
  return {kind, uint8_t(status & 0x0F), data[0], data[1]};
}

}  // namespace

std::optional<MidiMessage> MidiInParser::Take(uint8_t byte) {
  if (byte >= 0xF8) {  // real time: at once, touching nothing else
    const SystemStatus& system = kSystemStatuses[byte & 0x0F];
    if (system.data_bytes == kUndefined) return std::nullopt;
    return MidiMessage{system.kind};
  }
  if (byte >= 0x80) {  // a status byte: it ends an exclusive, and any message not yet whole
    in_sysex_ = byte == 0xF0;
    data_count_ = 0;
    running_ = byte < 0xF0;
    const bool defined = byte < 0xF0 || kSystemStatuses[byte & 0x0F].data_bytes != kUndefined;
    status_ = defined ? byte : 0;
    if (status_ != 0 && DataBytes(status_) == 0) {  // tune request
      status_ = 0;
      return MidiMessage{MidiKind::kTuneRequest};
    }
    return std::nullopt;
  }
  if (in_sysex_ || status_ == 0) return std::nullopt;  // skipped, or stray
  data_[data_count_++] = byte;
  if (data_count_ < DataBytes(status_)) return std::nullopt;
  data_count_ = 0;
  const MidiMessage message = Complete(status_, data_);
  if (!running_) status_ = 0;
  data_[1] = 0;
  return message;
}

}  // namespace qel::io
