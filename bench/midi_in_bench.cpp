// MIDI in, measured on a JACK server of its own with its dummy driver (64 frames a cycle), the
// tests' sender playing the leader (tests/support/jack_session.h). Goals:
// - TempoAfterAStep: a leader's clock steps from 120 to 150 beats a minute; 24 pulses after the
//   step the tempo followed is within 0.5 of 150 (tempo_error_bpm, and the music's tempo).
// - OnsetsAgainstPulses: a headless run following that clock with live out to the recorder; the
//   notes' onsets against the leader's nearest pulses, median under 1 ms, max under 3 ms, once the
//   music has the tempo (two beats after the start and after the step; onset_transition_max_ms
//   says what the notes in between did).
// - ActionLatency: a program change to a headless machine that reads its keyboard as a drawing
//   with music off does; from the moment it was due to the read that delivers its key, under 5 ms
//   (below 0 where JACK hands a cycle's events over before each one's moment in it).
#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/common/backends.h"
#include "backends/common/clock_follower.h"
#include "backends/common/followed_tempo.h"
#include "backends/common/midi_input.h"
#include "backends/common/wall_clock.h"
#include "backends/live_midi/live_midi.h"
#include "midi/midi_in_parser.h"
#include "session/midi_map.h"
#include "tests/support/jack_session.h"
#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"

namespace {

using namespace qel::test;
namespace io = qel::io;

constexpr int kPeriod_frames = 64;

struct Rig {
  JackServer server;
  MidiSender leader;
  bool Start(benchmark::State& state) {
    if (!JackServer::Installed()) {
      state.SkipWithError("jackd2 is not installed (scripts/setup test installs it)");
      return false;
    }
    std::string why;
    if (!server.Start(kPeriod_frames, &why) || !leader.Start("qel-leader")) {
      state.SkipWithError(("no JACK server: " + why).c_str());
      return false;
    }
    return true;
  }
};

// MIDI in from the leader's port, in this process; nullptr, the benchmark skipped, when it cannot
// be opened.
std::unique_ptr<io::LiveIn> OpenIn(benchmark::State& state) {
  io::Options options;
  options.midi_in = "qel-leader";
  options.midi_api = io::MidiApi::kJack;
  std::unique_ptr<io::LiveIn> in = io::MakeLiveIn(options);
  std::string why = "this program has no live MIDI";
  if (!in || !in->Open(&why)) {
    state.SkipWithError(("no MIDI in: " + why).c_str());
    return nullptr;
  }
  return in;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void TempoAfterAStep(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig;
    if (!rig.Start(state)) return;
    std::unique_ptr<io::LiveIn> in = OpenIn(state);
    if (!in) return;
    rig.leader.Send("start\nclock 120 96\nwait 2000\nclock 150 48\nsync\n");
    io::ClockFollower follower;
    io::MidiInParser parser;
    std::vector<io::ArrivedMidi> arrived;
    int pulses = 0;
    double error_bpm = -1;
    int music_tempo = 0;
    const int64_t deadline_ns = io::SteadyNowNs() + 10'000'000'000;
    while (error_bpm < 0 && io::SteadyNowNs() < deadline_ns) {
      arrived.clear();
      in->Take(&arrived);
      for (const io::ArrivedMidi& a : arrived) {
        parser.Feed(std::span(a.bytes.data(), a.size), [&](const io::MidiMessage& m) {
          if (m.kind == io::MidiKind::kStart) follower.Start();
          if (m.kind != io::MidiKind::kClock) return;
          follower.Pulse(a.at_ns);
          // The 96 pulses at 120, then the step: 24 pulses at 150 after the last one at 120.
          if (++pulses == 96 + 24 && follower.Tempo()) {
            error_bpm = std::abs(follower.Tempo()->leader_bpm - 150);
            music_tempo = io::MusicTempo(*follower.Tempo());
          }
        });
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (error_bpm < 0) {
      state.SkipWithError("the pulses did not come");
      return;
    }
    state.counters["tempo_error_bpm"] = error_bpm;
    state.counters["music_tempo"] = music_tempo;
  }
}
BENCHMARK(TempoAfterAStep)->Iterations(1)->Unit(benchmark::kMillisecond);

void OnsetsAgainstPulses(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig;
    if (!rig.Start(state)) return;
    MidiRecorder recorder;
    if (!recorder.Start("qel-bench")) {
      state.SkipWithError("no recorder");
      return;
    }
    WorkFolder folder;
    ChildProcess program;
    program.Start({ProgramPath().string(), "--headless", "--clock", "12:00:00.00", "--follow",
                   "midi", "--midi-in", "qel-leader", "--midi-api", "jack", "--midi-out",
                   "qel-bench", "--keys", "M", "--max-seconds", "13"},
                  OwnEnvironment(), folder.path(), folder / "out.txt", folder / "err.txt");
    if (!PollUntil([] { return JackPortExists("The Zelvarine:The Zelvarine in"); }, 20)) {
      state.SkipWithError("the program's MIDI in did not come");
      return;
    }
    // 5 s at 120, 6 s at 150.
    rig.leader.Send("wait 500\nstart\nclock 120 240\nwait 5000\nclock 150 360\nwait 6000\nstop\n");
    program.Wait(60);
    recorder.Stop();
    std::vector<int64_t> pulses_us;
    for (const SentEvent& event : rig.leader.Sent())
      if (event.bytes == std::vector<uint8_t>{0xF8}) pulses_us.push_back(event.at_us);
    if (pulses_us.size() != 600) {
      state.SkipWithError("the leader's clock did not all go out");
      return;
    }
    auto after = [&](double at_s, size_t pulse) { return at_s >= double(pulses_us[pulse]) * 1e-6; };
    std::vector<double> settled_ms, transition_ms;
    for (const MidiNote& note : RecordedNotes(recorder.Events())) {
      if (!after(note.on_s, 0) || after(note.on_s, 599)) continue;
      const auto nearest =
          std::min_element(pulses_us.begin(), pulses_us.end(), [&](int64_t a, int64_t b) {
            return std::abs(double(a) * 1e-6 - note.on_s) < std::abs(double(b) * 1e-6 - note.on_s);
          });
      const double off_ms = std::abs(double(*nearest) * 1e-6 - note.on_s) * 1e3;
      const bool settled =
          (after(note.on_s, 48) && !after(note.on_s, 239)) || after(note.on_s, 240 + 48);
      (settled ? settled_ms : transition_ms).push_back(off_ms);
    }
    if (settled_ms.size() < 20) {
      state.SkipWithError(("too few notes: " + folder.Read("err.txt")).c_str());
      return;
    }
    state.counters["notes"] = double(settled_ms.size());
    state.counters["onset_median_ms"] = Median(settled_ms);
    state.counters["onset_max_ms"] = *std::max_element(settled_ms.begin(), settled_ms.end());
    state.counters["onset_transition_max_ms"] =
        transition_ms.empty() ? 0 : *std::max_element(transition_ms.begin(), transition_ms.end());
  }
}
BENCHMARK(OnsetsAgainstPulses)->Iterations(1)->Unit(benchmark::kSecond);

void ActionLatency(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig;
    if (!rig.Start(state)) return;
    std::unique_ptr<io::LiveIn> in = OpenIn(state);
    if (!in) return;
    auto input = std::make_shared<io::MidiInput>(std::move(in), io::DefaultMidiBindings(), false,
                                                 nullptr, "");
    io::Options options;
    options.headless = true;
    options.max_seconds = 30;
    std::unique_ptr<io::System> system =
        io::MakeHeadlessSystem(options, std::nullopt, io::LiveLinks{nullptr, input});
    // JACK's clock (the sender's moments) against the steady clock, read together.
    const int64_t jack_to_steady_ns = io::SteadyNowNs() - int64_t(jack_get_time()) * 1000;
    std::vector<double> latency_ms;
    for (int i = 0; i < 20; ++i) {
      rig.leader.Send("wait 37\nprogram 1 " + std::to_string(i % 10) + "\nsync\n");
      const int64_t deadline_ns = io::SteadyNowNs() + 2'000'000'000;
      io::KeyText key;
      while (key.empty() && io::SteadyNowNs() < deadline_ns) key = system->ReadKey();
      const int64_t delivered_ns = io::SteadyNowNs();
      const bool synced =
          rig.leader.Sync(5) && PollUntil([&] { return rig.leader.Sent().size() > size_t(i); }, 5);
      const std::vector<SentEvent> sent = rig.leader.Sent();
      if (key.empty() || !synced || sent.size() != size_t(i) + 1) {
        state.SkipWithError("the program change was not delivered");
        return;
      }
      latency_ms.push_back(double(delivered_ns - (sent.back().at_us * 1000 + jack_to_steady_ns)) *
                           1e-6);
    }
    state.counters["latency_median_ms"] = Median(latency_ms);
    state.counters["latency_max_ms"] = *std::max_element(latency_ms.begin(), latency_ms.end());
  }
}
BENCHMARK(ActionLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
