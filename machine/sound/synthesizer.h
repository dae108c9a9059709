// A PC-speaker-like square wave, band-limited: each pitch is read from a wavetable holding only
// the odd harmonics below the top of the audio band, so even the highest notes do not alias.
// Sounds fade in and out over a couple of milliseconds so note edges do not click. Time is kept
// as ideal seconds; each sound gets round(end * rate) minus the samples so far, so any number of
// notes stays on time to the sample.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qel::io {

class Synthesizer {
 public:
  static constexpr int kRate_hz = 44100;
  static constexpr double kAmplitude = 6000;  // a square of +-kAmplitude: moderate, no clipping
  static constexpr double kTopHarmonic_hz = 20000;  // harmonics at or above this are left out
  static constexpr int kRampSamples = 88;           // 2 ms fade at each edge of a sound
  static constexpr int kTableSize = 4096;           // one period; a power of two
  static constexpr int kMaxHarmonics = kTableSize / 8;

  // Replaces out with one sound: freq_hz for sound_s seconds, then silence up to total_s, placed
  // after everything rendered so far. A frequency of 0 (or with no harmonic in the band) is silent.
  // Returns how many of the samples belong to the sounding part.
  int64_t Render(double freq_hz, double sound_s, double total_s, std::vector<int16_t>& out);
  // The same sound placed without its samples, for a run that takes none: the timeline moves on
  // exactly as Render moves it.
  struct Length {
    int64_t sounding = 0;  // the samples of the sounding part
    int64_t total = 0;     // all of them, the silence after it too
  };
  Length Place(double sound_s, double total_s);

  double time_s() const { return time_s_; }
  int64_t samples() const { return samples_; }

  // Odd harmonics 1, 3, ... that fit below kTopHarmonic_hz (at most kMaxHarmonics).
  static int HarmonicCount(double freq_hz);
  // Whether a sound of sound_samples at freq_hz is heard at all (what Render does not silence).
  static bool Audible(double freq_hz, int64_t sound_samples) {
    return sound_samples >= 2 && HarmonicCount(freq_hz) > 0;
  }

 private:
  const std::vector<float>& Table(int harmonics);
  void RenderTone(double freq_hz, int16_t* out, int64_t count);

  double time_s_ = 0;
  int64_t samples_ = 0;
  std::map<int, std::vector<float>> tables_;  // by harmonic count, made when first needed
};

}  // namespace qel::io
