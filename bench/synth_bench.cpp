// How much faster than real time sound is rendered: audio seconds per CPU second; the player for
// an output that takes the samples and for one that only keeps time (headless without a sound
// file); and a sample's rounding, inline against std::lround.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "machine/sound/music_player.h"
#include "machine/sound/music_state.h"
#include "machine/sound/sample_rounding.h"
#include "machine/sound/synthesizer.h"

namespace {

using namespace qel::io;

// Sixteenths at tempo 120 over the whole range, with the articulations and flourish lengths the
// program uses.
struct Sequence {
  std::vector<NoteEvent> notes;
  double audio_s = 0;
  Sequence() {
    const Articulation kinds[] = {Articulation::kNormal, Articulation::kStaccato,
                                  Articulation::kLegato};
    const int lengths[] = {16, 16, 24, 32, 48};
    for (int i = 0; i < 2000; ++i) {
      const int note = (i * 37) % 85;  // visits every note, rests included
      const double total_s = NoteDuration_s(120, lengths[i % 5]);
      const double sound_s = note ? total_s * SoundFraction(kinds[(i / 7) % 3]) : 0;
      notes.push_back({NoteFrequency_hz(note), sound_s, total_s});
      audio_s += total_s;
    }
  }
};

void BM_Synthesizer(benchmark::State& state) {
  const Sequence seq;
  Synthesizer synth;
  std::vector<int16_t> out;
  double audio_s = 0;
  for (auto _ : state) {
    for (const NoteEvent& n : seq.notes) {
      synth.Render(n.freq_hz, n.sound_s, n.total_s, out);
      benchmark::DoNotOptimize(out.data());
    }
    audio_s += seq.audio_s;
  }
  state.counters["realtime_factor"] = benchmark::Counter(audio_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Synthesizer)->Unit(benchmark::kMillisecond);

class NullOutput : public SoundOutput {
 public:
  explicit NullOutput(bool takes_samples) : takes_samples_(takes_samples) {}
  void Play(std::span<const int16_t> samples, double duration_s) override {
    benchmark::DoNotOptimize(samples.data());
    now_s_ += duration_s;
  }
  bool TakesSamples() const override { return takes_samples_; }
  double NowSeconds() const override { return now_s_; }

 private:
  bool takes_samples_;
  double now_s_ = 0;
};

// The whole player as the program drives it: one string per note, parsed each time; for an output
// that takes the samples (the window's sound device) and for one that takes none.
void BM_MusicPlayer(benchmark::State& state) {
  NullOutput output(state.range(0) != 0);
  MusicPlayer player(output, {});
  player.Play("T =120");
  player.Play("MF L16 mn");
  std::vector<std::string> strings;
  for (int i = 0; i < 2000; ++i) strings.push_back("n=" + std::to_string((i * 37) % 85));
  const double audio_s = 2000 * NoteDuration_s(120, 16);
  double total_s = 0;
  for (auto _ : state) {
    for (const std::string& s : strings) player.Play(s);
    total_s += audio_s;
  }
  state.counters["realtime_factor"] = benchmark::Counter(total_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MusicPlayer)->ArgName("takes_samples")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Levels as the synthesizer makes them, faded edges and the square's overshoot among them.
std::vector<float> Levels() {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> level(-7200.0f, 7200.0f);
  std::vector<float> levels(1 << 16);
  for (float& v : levels) v = level(random);
  return levels;
}

template <int16_t (*kRound)(float)>
void BM_Rounding(benchmark::State& state) {
  const std::vector<float> levels = Levels();
  std::vector<int16_t> samples(levels.size());
  for (auto _ : state) {
    for (size_t i = 0; i < levels.size(); ++i) samples[i] = kRound(levels[i]);
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(levels.size()));  // samples
}

int16_t LroundHeld(float level) {
  return static_cast<int16_t>(std::clamp(std::lround(level), -32767L, 32767L));
}
BENCHMARK(BM_Rounding<LroundHeld>)->Name("BM_Rounding/lround");
BENCHMARK(BM_Rounding<qel::io::RoundToSample>)->Name("BM_Rounding/inline");

}  // namespace
