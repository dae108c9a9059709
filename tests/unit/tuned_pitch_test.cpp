// Tuned notes in MIDI: the bend or the tuning change each frequency gets reads back to it, at the
// edges of MIDI's keys too, and bends go round every channel but the percussion one.
#include "midi/tuned_pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tests/support/midi_reading.h"

namespace qel::io {
namespace {

double Cents(double a_hz, double b_hz) { return 1200 * std::log2(a_hz / b_hz); }

TEST(TunedPitch, EachFormReadsBackToTheFrequency) {
  // Keys 0 and 127 and just inside them, half a semitone either side of a key, a 19-step and a
  // just pitch.
  const std::vector<double> frequencies = {8.1758,
                                           8.1758 * std::exp2(0.49 / 12),
                                           12543.85,
                                           12543.85 * std::exp2(0.49 / 12),
                                           440 * std::exp2(0.5 / 12),
                                           440 * std::exp2(-0.5 / 12),
                                           440 * std::exp2(7.0 / 19),
                                           261.6256 * 1.25,
                                           1000.0};
  for (const double hz : frequencies) {
    const std::optional<TunedPitch> pitch = TunePitch(hz);
    ASSERT_TRUE(pitch) << hz;
    EXPECT_LE(std::abs(Cents(hz, 440 * std::exp2((pitch->key - 69) / 12.0))), 50.0 + 1e-9) << hz;
    for (const TuningForm form : {TuningForm::kPitchBend, TuningForm::kTuningMessage}) {
      test::PitchTracker receiver;
      for (const MidiBytes& setup : ChannelSetup(form, 3)) receiver.Take(setup);
      const MidiBytes message = PitchMessage(form, 3, *pitch);
      // A change of 7F 7F 7F would say "no change" instead.
      if (form == TuningForm::kTuningMessage) {
        EXPECT_FALSE(message[8] == 0x7F && message[9] == 0x7F && message[10] == 0x7F) << hz;
      }
      receiver.Take(message);
      EXPECT_NEAR(Cents(receiver.KeyHz(3, pitch->key), hz), 0, 0.03)
          << hz << (form == TuningForm::kPitchBend ? " bent" : " retuned");
    }
  }
  for (const double outside : {0.0, -1.0, 7.5, 13000.0, std::nan("")})
    EXPECT_FALSE(TunePitch(outside)) << outside;
}

TEST(TunedPitch, BendsGoRoundEveryChannelButThePercussionOne) {
  for (const uint8_t first : {uint8_t(0), uint8_t(9), uint8_t(15)}) {
    BendChannels channels(first);
    std::set<uint8_t> seen;
    for (int i = 0; i < BendChannels::kCount; ++i) seen.insert(channels.Next());
    EXPECT_EQ(seen.size(), size_t(BendChannels::kCount)) << int(first);
    EXPECT_EQ(seen.count(kPercussionChannel), 0u) << int(first);
    EXPECT_EQ(channels.Next(), BendChannels::All(first).front()) << "then round again";
  }
}

}  // namespace
}  // namespace qel::io
