// Listening to sound in tests: the energy of one frequency (plain or windowed), and the pitch of a
// note number.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace qel::test {

// Energy of one frequency in a stretch of samples (Goertzel).
template <typename Sample>
double Power(const std::vector<Sample>& s, size_t from, size_t count, double freq_hz, int rate_hz) {
  const double w = 2 * std::numbers::pi * freq_hz / rate_hz, coefficient = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) {
    const double s0 = s[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The same over the whole of x under a 4-term Blackman-Harris window (side lobes below -92 dB),
// for measuring what lies far below a strong tone.
inline double WindowedPower(const std::vector<double>& x, double freq_hz, int rate_hz) {
  const size_t n = x.size();
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * freq_hz / rate_hz);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double window =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    const double s0 = x[i] * window + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The frequency of a steady tone in samples [from, from + count): its upward zero crossings, each
// placed between two samples on a straight line, counted over the time from the first to the
// last. 0 with fewer than two.
template <typename Sample>
double ZeroCrossingFrequency_hz(const std::vector<Sample>& s, size_t from, size_t count,
                                int rate_hz) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < from + count && i < s.size(); ++i) {
    if (!(s[i - 1] < 0 && s[i] >= 0)) continue;
    const double at = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  return crossings < 2 ? 0 : (crossings - 1) * rate_hz / (last - first);
}

// Written out here rather than taken from the player, so a wrong pitch table shows.
inline double NoteFrequency(int note) {
  static const int kTopOctave[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                     5920, 6272, 6645, 7040, 7459, 7902};
  return kTopOctave[(note - 1) % 12] / std::pow(2.0, 6 - (note - 1) / 12);
}

// The samples of a mono sound file, and its rate in *rate_hz when asked; empty when unreadable.
inline std::vector<int16_t> ReadSoundFile(const std::string& path, int* rate_hz = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  if (rate_hz) *rate_hz = info.samplerate;
  return samples;
}

}  // namespace qel::test
