/*
 * Turns a pitch and a length into 16-bit samples. Render has Place move the timeline and split the
 * sound into a sounding part and a silence, then clears the buffer and has RenderTone fill the
 * sounding part from a wavetable. Tables are built on first use and shared by pitches with the
 * same harmonic count. Each placement starts where the last one ended, so sounds must be placed in
 * playing order.
 */
#include "machine/sound/synthesizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "machine/sound/sample_rounding.h"

namespace qel::io {
namespace {

constexpr int kTableBits = 12;
static_assert((1 << kTableBits) == Synthesizer::kTableSize);
// A phase is a 32-bit fraction of one period: the top 12 bits pick the table entry, the low 20 say
// how far towards the next.
constexpr int kFracBits = 32 - kTableBits;
constexpr uint32_t kFracMask = (1u << kFracBits) - 1;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kFracBits);

int64_t SamplePosition(double t_s) {
  return static_cast<int64_t>(std::llround(t_s * Synthesizer::kRate_hz));
}

// NaN, infinities and negative lengths become 0, since one of them added to time_s_ would spoil
// the positions after it.
double Finite(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Raised-cosine gain for the i-th sample from an edge of a fade lasting ramp samples.
float RampGain(int64_t i, int64_t ramp) {
  return static_cast<float>(
      0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(ramp)));
}

// The whole fade's gains, worked out once: all but the shortest sounds fade over all of it.
const std::array<float, Synthesizer::kRampSamples>& FullRamp() {
  static const std::array<float, Synthesizer::kRampSamples> gains = [] {
    std::array<float, Synthesizer::kRampSamples> g{};
    for (int i = 0; i < Synthesizer::kRampSamples; ++i)
      g[size_t(i)] = RampGain(i, Synthesizer::kRampSamples);
    return g;
  }();
  return gains;
}

}  // namespace

int Synthesizer::HarmonicCount(double freq_hz) {
  if (!(freq_hz > 0) || freq_hz >= kTopHarmonic_hz) return 0;
  // Odd multiples 1, 3, ..., 2n-1 strictly below the top.
  const double multiples = std::ceil(kTopHarmonic_hz / freq_hz) - 1;  // largest m with m*f < top
  // At 440 Hz the largest multiple is 45, giving 23 odd harmonics; at 10000 Hz it is 1, since 2
  // would land on the top itself.
  const int n = static_cast<int>((multiples + 1) / 2);
  return std::min(n, kMaxHarmonics);
}

const std::vector<float>& Synthesizer::Table(int harmonics) {
  auto it = tables_.find(harmonics);
  if (it != tables_.end()) return it->second;
  // Fourier series of a +-1 square, with one guard sample for interpolation.
  std::vector<double> sum(kTableSize, 0.0);
  for (int m = 1; m <= harmonics; ++m) {
    const int h = 2 * m - 1;
    for (int i = 0; i < kTableSize; ++i) {
      const int phase = (i * h) % kTableSize;  // exact phase index keeps high harmonics clean
      sum[i] += std::sin(2 * std::numbers::pi * phase / kTableSize) / h;
    }
  }
  std::vector<float> table(kTableSize + 1);
  for (int i = 0; i < kTableSize; ++i) {
    table[i] = static_cast<float>(sum[i] * 4 / std::numbers::pi * kAmplitude);
  }
  table[kTableSize] = table[0];
  return tables_.emplace(harmonics, std::move(table)).first->second;
}

void Synthesizer::RenderTone(double freq_hz, int16_t* out, int64_t count) {
  if (!Audible(freq_hz, count)) {
    std::fill(out, out + count, int16_t{0});
    return;
  }
  const float* table = Table(HarmonicCount(freq_hz)).data();
  // At 441 Hz the step is a hundredth of 2^32, about 41 table entries a sample; unsigned overflow
  // wraps the phase exactly at the period's end.
  const auto step = static_cast<uint32_t>(std::llround(freq_hz / kRate_hz * 4294967296.0));
  // Below 176 samples the two fades share the sound: 100 samples fade in over 50 and out over 50.
  const int64_t ramp = std::min<int64_t>(kRampSamples, count / 2);
  uint32_t phase = 0;  // every sound starts at a zero crossing
  auto next = [&] {
    const uint32_t index = phase >> kFracBits;
    const float frac = static_cast<float>(phase & kFracMask) * kFracScale;
    phase += step;
    return table[index] + frac * (table[index + 1] - table[index]);
  };
  const float* full = ramp == kRampSamples ? FullRamp().data() : nullptr;
  auto gain = [&](int64_t i) { return full ? full[i] : RampGain(i, ramp); };
  for (int64_t i = 0; i < ramp; ++i) out[i] = RoundToSample(next() * gain(i));
  for (int64_t i = ramp; i < count - ramp; ++i) out[i] = RoundToSample(next());
  // The fade-out mirrors the fade-in, so the last sample has gain 0.
  for (int64_t i = std::max(ramp, count - ramp); i < count; ++i) {
    out[i] = RoundToSample(next() * gain(count - 1 - i));
  }
}

Synthesizer::Length Synthesizer::Place(double sound_s, double total_s) {
  total_s = Finite(total_s);
  sound_s = std::min(Finite(sound_s), total_s);
  const double start_s = time_s_;
  time_s_ = start_s + total_s;
  // Two sounds of 0.125 s from time 0, 5512.5 samples each, end at 5513 and 11025, so they get
  // 5513 and 5512 samples.
  const int64_t end = SamplePosition(time_s_);
  const int64_t sound_end = std::clamp(SamplePosition(start_s + sound_s), samples_, end);
  const Length length{sound_end - samples_, end - samples_};
  samples_ = end;
  return length;
}

int64_t Synthesizer::Render(double freq_hz, double sound_s, double total_s,
                            std::vector<int16_t>& out) {
  const Length length = Place(sound_s, total_s);
  out.assign(static_cast<size_t>(length.total), 0);
  RenderTone(freq_hz, out.data(), length.sounding);
  return length.sounding;
}

}  // namespace qel::io
