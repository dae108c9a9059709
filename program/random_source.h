// The program's one source of uniform single-precision numbers in [0, 1), re-seeded from the time
// of day. 24 random bits times 2^-24, so a draw can never round up to 1.
#pragma once

#include <cmath>
#include <cstdint>

namespace qel {

class RandomSource {
 public:
  // Names the engine (generator and seeding) so that saved files that replay draws can pin it.
  static constexpr const char* kEngineName = "splitmix64-mixed-seed";

  // The seed is mixed before it becomes the state: with a plain linear map, seed s + 1 would give
  // the draws of seed s shifted by one place, and neighbouring drawings would share parameters.
  void Seed(uint64_t seed) { state_ = Mix(seed); }
  // Seeds from seconds since midnight, to the hundredth (a fixed clock gives a fixed run).
  void SeedFromTimeOfDay(double seconds_since_midnight) {
    Seed(static_cast<uint64_t>(std::llround(seconds_since_midnight * 100.0)));
  }
  // SplitMix64: small, fast, and good enough for parameters and jitter.
  float Next() { return static_cast<float>(Mix(state_ += 0x9E3779B97F4A7C15ull) >> 40) * 0x1p-24f; }

 private:
  // SplitMix64's finaliser: a bijection on 64 bits that spreads every input bit over the output.
  static constexpr uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  uint64_t state_ = 0;
};

}  // namespace qel
