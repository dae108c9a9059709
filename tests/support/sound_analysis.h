// Listening to sound files in tests: the energy of one frequency, and the pitch of a note number.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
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

// Written out here rather than taken from the player, so a wrong pitch table shows.
inline double NoteFrequency(int note) {
  static const int kTopOctave[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                     5920, 6272, 6645, 7040, 7459, 7902};
  return kTopOctave[(note - 1) % 12] / std::pow(2.0, 6 - (note - 1) / 12);
}

}  // namespace qel::test
