// The plugin's process call as a host's audio thread makes it: 48 kHz, 256-frame blocks, paced
// as a sound device paces them, for Mira (the first drawing) with music. Goals: under 1 % of a
// core on average, the worst block under 10 % of the block's time. The whole plugin's CPU, its
// program's thread with it, is said beside.
#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backends/plugin/plugin_instance.h"
#include "session/command_line.h"

namespace {

using namespace qel::io;

constexpr uint32_t kRate_hz = 48000, kBlock_frames = 256;
constexpr double kBlock_s = double(kBlock_frames) / kRate_hz;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

class Discard final : public MidiSink {
 public:
  void Write(uint32_t, const TimedMidi&) override { ++events; }
  int events = 0;
};

void BM_PluginProcess(benchmark::State& state) {
  const char* args[] = {"qel30g8", "--clock", "12:00:00.00", "--keys", "M"};
  std::string error;
  PluginInstance plugin(*ParseCommandLine(5, args, &error));
  plugin.SetRate(kRate_hz);
  plugin.SetActive(true);
  std::vector<float> out(kBlock_frames);
  Discard sink;
  double total_s = 0, worst_s = 0;
  int64_t blocks = 0;
  auto next = std::chrono::steady_clock::now();
  const double cpu_start_s = ProcessCpuSeconds();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    plugin.Process(out.data(), kBlock_frames, sink);
    const double took_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took_s);
    total_s += took_s;
    worst_s = std::max(worst_s, took_s);
    ++blocks;
    next += std::chrono::nanoseconds(int64_t(kBlock_s * 1e9));
    std::this_thread::sleep_until(next);
  }
  state.counters["plugin_cpu_%"] =
      100 * (ProcessCpuSeconds() - cpu_start_s) / (double(blocks) * kBlock_s);
  state.counters["mean_share_%"] = 100 * total_s / (double(blocks) * kBlock_s);
  state.counters["worst_block_%"] = 100 * worst_s / kBlock_s;
  state.counters["underruns"] = double(plugin.underruns());
  state.counters["midi_events"] = sink.events;
}
// Ten seconds of the host's time.
BENCHMARK(BM_PluginProcess)->UseManualTime()->Iterations(int64_t(10 / kBlock_s));

}  // namespace
