/*
 * Turns a frequency into the MIDI bytes that tune a note to it. TunePitch works out the values of
 * both forms at once, and PitchMessage encodes those its form needs. ChannelSetup announces the
 * same range constant that the bend is computed with, so the two must change together.
 */
#include "midi/tuned_pitch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qel::io {
namespace {

constexpr uint8_t kControl = 0xB0, kPitchBend = 0xE0;
constexpr uint8_t kRpnMsb = 101, kRpnLsb = 100, kDataMsb = 6, kDataLsb = 38;
constexpr uint8_t kBendRangeRpn = 0, kTuningProgramRpn = 3;
constexpr int kFractionSteps = 1 << 14;

// Cents above key 0 (8.18 Hz), where key 69 is 440 Hz.
double CentsOfKeys(double freq_hz) { return 6900.0 + 1200.0 * std::log2(freq_hz / 440.0); }

// The closing 127/127 deselects the parameter, so a later data entry cannot change it.
std::vector<MidiBytes> Rpn(uint8_t channel, uint8_t rpn, uint8_t value) {
  const uint8_t status = uint8_t(kControl | channel);
  return {{status, kRpnMsb, 0},  {status, kRpnLsb, rpn}, {status, kDataMsb, value},
          {status, kDataLsb, 0}, {status, kRpnMsb, 127}, {status, kRpnLsb, 127}};
}

}  // namespace

std::optional<TuningForm> TuningFormNamed(std::string_view name) {
  constexpr std::pair<std::string_view, TuningForm> kNames[] = {
      {"bend", TuningForm::kPitchBend}, {"mts", TuningForm::kTuningMessage}};
  for (const auto& [known, form] : kNames)
    if (name == known) return form;
  return std::nullopt;
}

std::optional<TunedPitch> TunePitch(double freq_hz) {
  // Written as a negation so that NaN, which fails the comparison, is refused too.
  if (!(freq_hz > 0) || !std::isfinite(freq_hz)) return std::nullopt;
  const double key = std::round(69 + 12 * std::log2(freq_hz / 440));
  if (key < 0 || key > 127) return std::nullopt;
  const double cents = CentsOfKeys(freq_hz);
  TunedPitch pitch;
  pitch.key = uint8_t(key);
  // The nearest key is at most 50 cents away, so the bend stays within 2048 of the centre. 450 Hz
  // lies 38.9 cents above key 69: 8192 + 1594 = 9786.
  const double bend = kBendCentre + std::round((cents - key * 100.0) /
                                               (kBendRange_semitones * 100.0) * kBendCentre);
  pitch.bend = uint16_t(std::clamp(bend, 0.0, 16383.0));
  // Floored, not rounded, because the fraction can only raise the pitch: 10 cents below key 69 is
  // semitone 68 plus 0.9.
  double semitone = std::floor(cents / 100.0);
  long fraction = std::lround((cents - semitone * 100.0) / 100.0 * kFractionSteps);
  // Rounding can reach 16384, which no longer fits 14 bits, so it carries into the next semitone.
  if (fraction >= kFractionSteps) {
    semitone += 1;
    fraction = 0;
  }
  // Below key 0 there is no semitone to count from; 127 and the whole fraction means "no change".
  if (semitone < 0) semitone = 0, fraction = 0;
  if (semitone >= 127) semitone = 127, fraction = std::min(fraction, long(kFractionSteps - 2));
  pitch.semitone = uint8_t(semitone);
  pitch.fraction = uint16_t(fraction);
  return pitch;
}

std::vector<MidiBytes> ChannelSetup(TuningForm form, uint8_t channel) {
  return form == TuningForm::kPitchBend ? Rpn(channel, kBendRangeRpn, kBendRange_semitones)
                                        : Rpn(channel, kTuningProgramRpn, 0);
}

MidiBytes PitchMessage(TuningForm form, uint8_t channel, const TunedPitch& pitch) {
  // The bend goes out low seven bits first, 9786 as 58 then 76; the tuning change sends its
  // fraction high bits first.
  if (form == TuningForm::kPitchBend)
    return {uint8_t(kPitchBend | channel), uint8_t(pitch.bend & 0x7F), uint8_t(pitch.bend >> 7)};
  // Universal real time, all devices, tuning standard, single-note change, program 0, one key.
  MidiBytes change{0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01};
  change.insert(change.end(), {pitch.key, pitch.semitone, uint8_t(pitch.fraction >> 7),
                               uint8_t(pitch.fraction & 0x7F), 0xF7});
  return change;
}

uint8_t BendChannels::Next() {
  const uint8_t channel = next_;
  // After 15 comes 0, and after 8 comes 10.
  next_ = uint8_t((next_ + 1) % 16);
  if (next_ == kPercussionChannel) next_ = kPercussionChannel + 1;
  return channel;
}

std::vector<uint8_t> BendChannels::All(uint8_t first) {
  BendChannels channels(first);
  std::vector<uint8_t> all(kCount);
  for (uint8_t& channel : all) channel = channels.Next();
  return all;
}

}  // namespace qel::io
