// The synthesizer: sample-exact timeline, articulation in samples, no aliasing, no clicks.
#include "machine/sound/synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "machine/sound/music_state.h"
#include "tests/support/sound_analysis.h"

namespace qel::io {
namespace {

constexpr double kRate = Synthesizer::kRate_hz;

double Power(const std::vector<double>& x, double freq_hz) {
  return test::WindowedPower(x, freq_hz, Synthesizer::kRate_hz);
}

double Db(double power, double reference) { return 10 * std::log10(power / reference + 1e-300); }

std::vector<double> Slice(const std::vector<int16_t>& s, size_t from, size_t count) {
  return std::vector<double>(s.begin() + static_cast<long>(from),
                             s.begin() + static_cast<long>(from + count));
}

// Where the odd harmonics of a plain square at freq_hz land once folded into 0..rate/2.
double Folded(double f_hz) {
  const double r = std::fmod(f_hz, kRate);
  return r > kRate / 2 ? kRate - r : r;
}

// The worst alias of a sound at freq_hz, in dB against its fundamental: probes where the
// harmonics above the band would fold to, away from any harmonic that belongs there.
double WorstAlias_db(const std::vector<double>& x, double freq_hz) {
  const double fundamental = Power(x, freq_hz);
  double worst = -400;
  int probes = 0;
  for (int h = 3; h * freq_hz < 4 * kRate && probes < 40; h += 2) {
    if (h * freq_hz < Synthesizer::kTopHarmonic_hz) continue;
    ++probes;
    const double probe = Folded(h * freq_hz);
    bool near_harmonic = probe < 20;
    for (int k = 1; k * freq_hz < kRate / 2; k += 2) {
      near_harmonic |= std::abs(probe - k * freq_hz) < 10;
    }
    if (near_harmonic) continue;
    worst = std::max(worst, Db(Power(x, probe), fundamental));
  }
  return worst;
}

TEST(Synthesizer, HarmonicCounts) {
  EXPECT_EQ(Synthesizer::HarmonicCount(7902), 1);  // 3 x 7902 is above the band
  EXPECT_EQ(Synthesizer::HarmonicCount(15000), 1);
  EXPECT_EQ(Synthesizer::HarmonicCount(5274), 2);  // 3 x 5274 = 15822
  EXPECT_EQ(Synthesizer::HarmonicCount(440), 23);  // up to 45 x 440 = 19800
  EXPECT_EQ(Synthesizer::HarmonicCount(65.40625), 153);
  EXPECT_EQ(Synthesizer::HarmonicCount(20000), 0);
  EXPECT_EQ(Synthesizer::HarmonicCount(0), 0);
  EXPECT_EQ(Synthesizer::HarmonicCount(1), Synthesizer::kMaxHarmonics);
}

TEST(Synthesizer, ArticulationSplitInSamples) {
  struct Row {
    Articulation articulation;
    int64_t sound, total;  // the first sixteenth at tempo 120: 0.125 s = 5512.5 samples
  };
  for (const Row r :
       {Row{Articulation::kNormal, 4823, 5513}, Row{Articulation::kStaccato, 4134, 5513},
        Row{Articulation::kLegato, 5513, 5513}}) {
    Synthesizer synth;
    std::vector<int16_t> out;
    const double total_s = NoteDuration_s(120, 16);
    const int64_t sound = synth.Render(440, total_s * SoundFraction(r.articulation), total_s, out);
    EXPECT_EQ(sound, r.sound) << static_cast<int>(r.articulation);
    ASSERT_EQ(static_cast<int64_t>(out.size()), r.total);
    EXPECT_TRUE(std::all_of(out.begin() + sound, out.end(), [](int16_t v) { return v == 0; }));
    // Still sounding in the fade just before the split.
    EXPECT_TRUE(std::any_of(out.begin() + sound - 40, out.begin() + sound,
                            [](int16_t v) { return std::abs(v) > 500; }));
  }
}

TEST(Synthesizer, TimelineStaysExactOverManyNotes) {
  Synthesizer synth;
  std::vector<int16_t> out;
  int64_t sum = 0;
  double total_s = 0;
  uint32_t lcg = 12345;
  for (int i = 0; i < 20000; ++i) {
    lcg = lcg * 1664525u + 1013904223u;
    const int tempo = 32 + static_cast<int>(lcg % 224);
    const int length = 1 + static_cast<int>((lcg >> 8) % 64);
    const int note = static_cast<int>((lcg >> 16) % 85);
    const double d = NoteDuration_s(tempo, length);
    synth.Render(NoteFrequency_hz(note), d * 7 / 8, d, out);
    sum += static_cast<int64_t>(out.size());
    total_s += d;
    ASSERT_EQ(sum, std::llround(total_s * kRate)) << "note " << i;
  }
  EXPECT_EQ(synth.samples(), sum);
}

TEST(Synthesizer, TenMinutesOfSixteenthsAreTenMinutesToTheSample) {
  Synthesizer synth;
  std::vector<int16_t> out;
  int64_t sum = 0;
  for (int i = 0; i < 4800; ++i) {
    synth.Render(NoteFrequency_hz(1 + i % 84), 0.125 * 7 / 8, 0.125, out);
    sum += static_cast<int64_t>(out.size());
  }
  EXPECT_EQ(sum, 600 * 44100);
  // A tempo whose notes are no whole number of samples: 240 / (97 * 24) s each.
  Synthesizer odd;
  const double d = NoteDuration_s(97, 24);
  const int notes = 97 * 24 * 10 / 4;  // 600 s
  sum = 0;
  for (int i = 0; i < notes; ++i) {
    odd.Render(440, d, d, out);
    sum += static_cast<int64_t>(out.size());
  }
  EXPECT_EQ(sum, 600 * 44100);
}

TEST(Synthesizer, HighNotesDoNotAlias) {
  // A whole note at tempo 120 (2 s), analysed in its steady middle.
  for (const double f : {7902.0, 15000.0, 7459.0, 5274.0, 1975.5, 440.0, 65.40625}) {
    Synthesizer synth;
    std::vector<int16_t> out;
    synth.Render(f, 2, 2, out);
    const std::vector<double> x = Slice(out, 20000, 32768);
    EXPECT_LT(WorstAlias_db(x, f), -85) << f << " Hz";
  }
}

TEST(Synthesizer, AliasProbesCatchAPlainSquare) {
  // The same measurement on a naive square shows the probes would see aliasing.
  for (const double f : {7902.0, 15000.0, 5274.0, 440.0, 65.40625}) {
    std::vector<double> x(32768);
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] =
          std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / kRate) >= 0 ? 6000 : -6000;
    }
    EXPECT_GT(WorstAlias_db(x, f), -60) << f << " Hz";
  }
}

TEST(Synthesizer, NoteEdgesStartAndEndAtZero) {
  Synthesizer synth;
  std::vector<int16_t> out;
  for (const int note : {1, 20, 34, 60, 77, 84}) {
    for (const double fraction : {7.0 / 8, 3.0 / 4, 1.0}) {
      const int64_t sound = synth.Render(NoteFrequency_hz(note), 0.125 * fraction, 0.125, out);
      ASSERT_GT(sound, 2 * Synthesizer::kRampSamples);
      EXPECT_LE(std::abs(out.front()), 1) << note;
      EXPECT_LE(std::abs(out[sound - 1]), 1) << note;
      // The fade keeps the first and last samples small, well under the wave's full level.
      for (int i = 0; i < 4; ++i) {
        EXPECT_LT(std::abs(out[i]), 300) << note << " sample " << i;
        EXPECT_LT(std::abs(out[sound - 1 - i]), 300) << note << " sample " << sound - 1 - i;
      }
    }
  }
}

TEST(Synthesizer, JoinsBetweenLegatoNotesAreNoSteeperThanTheWave) {
  // Legato notes of different pitch back to back: the join adds no step beyond the wave's own.
  Synthesizer synth;
  std::vector<int16_t> out, all;
  std::vector<std::pair<size_t, size_t>> middles;
  for (const int note : {84, 1, 60, 30, 84, 77, 5}) {
    synth.Render(NoteFrequency_hz(note), 0.125, 0.125, out);
    middles.push_back({all.size() + Synthesizer::kRampSamples,
                       all.size() + out.size() - Synthesizer::kRampSamples});
    all.insert(all.end(), out.begin(), out.end());
  }
  int steady_step = 0, join_step = 0;
  for (size_t i = 1; i < all.size(); ++i) {
    const int step = std::abs(all[i] - all[i - 1]);
    const bool steady = std::any_of(middles.begin(), middles.end(),
                                    [&](auto m) { return i > m.first && i < m.second; });
    (steady ? steady_step : join_step) = std::max(steady ? steady_step : join_step, step);
  }
  EXPECT_GT(steady_step, 1000);  // the square's own edges
  EXPECT_LT(join_step, steady_step);
}

TEST(Synthesizer, OnsetDoesNotSplatter) {
  // A pure tone (7902 Hz keeps only its fundamental) switched on: with the fade the onset's
  // energy stays near the tone; a hard switch spreads it across the band, heard as a click.
  Synthesizer synth;
  std::vector<int16_t> silence, tone;
  synth.Render(0, 0, 0.02, silence);
  synth.Render(7902, 0.1, 0.1, tone);
  std::vector<double> x = Slice(silence, silence.size() - 512, 512);
  const std::vector<double> on = Slice(tone, 0, 512);
  x.insert(x.end(), on.begin(), on.end());
  std::vector<double> hard(x.size(), 0);
  for (size_t i = 512; i < hard.size(); ++i) {
    hard[i] = 7640 * std::sin(2 * std::numbers::pi * 7902 * static_cast<double>(i - 512) / kRate);
  }
  for (const double probe : {500.0, 1500.0, 3000.0, 14000.0, 19000.0}) {
    EXPECT_LT(Db(Power(x, probe), Power(x, 7902)), -70) << probe;
    EXPECT_GT(Db(Power(hard, probe), Power(hard, 7902)), -55) << probe;
  }
}

TEST(Synthesizer, LevelIsModerateAndSilenceIsSilent) {
  Synthesizer synth;
  std::vector<int16_t> out;
  for (const int note : {1, 34, 84}) {
    synth.Render(NoteFrequency_hz(note), 0.5, 0.5, out);
    const int peak = std::abs(*std::max_element(
        out.begin(), out.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 5000) << note;
    EXPECT_LT(peak, 9000) << note;
  }
  synth.Render(0, 0.3, 0.3, out);
  EXPECT_EQ(out.size(), 13230u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
  // Nothing with no length, and no harm from a nonsensical one.
  EXPECT_EQ(synth.Render(440, 0, 0, out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(synth.Render(440, -1, std::nan(""), out), 0);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace qel::io
