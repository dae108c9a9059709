// Live MIDI out against the sound: the onsets a JACK client gets from a headless run's live out,
// against the same run's MIDI file of what was heard (the sound's own onsets, to the sample),
// aligned on the notes' middle shift. Goals: median under 0.5 ms, none over 1.5 ms, at 256 and at
// 1024 frames a period. Reported as counters (onset_median_ms, onset_p95_ms, onset_max_ms) of one
// run of kRun_s seconds, on a JACK server of its own with its dummy driver, as the tests start it
// (tests/support/jack_session.h), with the benchmark's argument as its period in frames: each
// event is written at its own frame of its cycle, so the period should not show.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace {

using namespace qel::test;

constexpr int kRun_s = 20;

void LiveOnsetsAgainstTheSound(benchmark::State& state) {
  if (!JackServer::Installed()) {
    state.SkipWithError("jackd2 is not installed (scripts/setup test installs it)");
    return;
  }
  for (auto _ : state) {
    JackServer server;
    std::string why;
    MidiRecorder recorder;
    if (!server.Start(int(state.range(0)), &why) || !recorder.Start("qel-bench")) {
      state.SkipWithError(("no JACK server: " + why).c_str());
      return;
    }
    WorkFolder folder;
    const RunResult run =
        folder.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                    "M wait:100 W wait:" + std::to_string(kRun_s * 1000) + " Q", "--midi",
                    "heard.mid", "--midi-out", "qel-bench", "--midi-api", "jack"});
    recorder.Stop();
    const std::vector<MidiNote> live = RecordedNotes(recorder.Events());
    const std::optional<MidiContent> heard = ReadMidi(folder.Read("heard.mid"));
    if (run.exit_status != 0 || !heard || heard->notes.empty() ||
        live.size() != heard->notes.size()) {
      state.SkipWithError(("the live stream is not the MIDI file's notes: " + run.err).c_str());
      return;
    }
    // Aligned on the middle of the notes' shifts (the recorder's clock and the sound's have
    // different beginnings), so that one note late is that note's error alone.
    std::vector<double> shifts_s;
    for (size_t i = 0; i < live.size(); ++i)
      shifts_s.push_back(live[i].on_s - heard->notes[i].on_s);
    std::nth_element(shifts_s.begin(), shifts_s.begin() + shifts_s.size() / 2, shifts_s.end());
    const double shift_s = shifts_s[shifts_s.size() / 2];
    std::vector<double> off_ms;
    for (size_t i = 0; i < live.size(); ++i)
      off_ms.push_back(std::abs(live[i].on_s - shift_s - heard->notes[i].on_s) * 1e3);
    std::sort(off_ms.begin(), off_ms.end());
    state.counters["notes"] = double(off_ms.size());
    state.counters["onset_median_ms"] = off_ms[off_ms.size() / 2];
    state.counters["onset_max_ms"] = off_ms.back();
    state.counters["onset_p95_ms"] = off_ms[off_ms.size() * 95 / 100];
  }
}
BENCHMARK(LiveOnsetsAgainstTheSound)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
