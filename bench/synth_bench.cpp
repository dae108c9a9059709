// How much faster than real time sound is rendered: audio seconds per CPU second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/sound/music_player.h"
#include "machine/sound/music_state.h"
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
  void Play(std::span<const int16_t> samples, double duration_s) override {
    benchmark::DoNotOptimize(samples.data());
    now_s_ += duration_s;
  }
  double NowSeconds() const override { return now_s_; }

 private:
  double now_s_ = 0;
};

// The whole player as the program drives it: one string per note, parsed each time.
void BM_MusicPlayer(benchmark::State& state) {
  NullOutput output;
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
BENCHMARK(BM_MusicPlayer)->Unit(benchmark::kMillisecond);

}  // namespace
