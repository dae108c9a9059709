// The whole program as a user starts it, headless and unpaced, as a process of its own:
// - each generator's run of 5 seconds of virtual time (5 million keyboard reads, one map step
//   each; music off), against the floor doing as many steps of the same map, all timed in one
//   benchmark run; floor_ratio is the floor's CPU time over the program's (1 would be no cost
//   beyond the map), native_floor_ratio the same for the floor built for this processor;
// - the time from process start to the first point: a run that ends after 1000 reads, less the
//   title program alone (timed on its own beside it, as title_ms);
// - each generator's 5 seconds with the panel hidden (the code-178 key), against the same run with
//   it shown: hidden_ratio is the hidden run's CPU time over the shown one's (near 1: hiding the
//   panel costs a drawing little, however short the drawings).
//
// QEL_BENCH_PROGRAM_DIR names another build's output folder to measure, as for
// headless_music_bench.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/native_bare_maps.h"
#include "bench/thread_cpu.h"
#include "bench/child_run.h"
#include "session/key_script.h"
#include "session/program_actions.h"

namespace {

constexpr long kReads = 5'000'000;  // 5 s of virtual time at 1 us a read

// Runs the command in the program's folder, its output thrown away, and waits for its end.
qel::bench::ChildRun Run(std::vector<std::string> args, std::vector<std::string> extra_env = {}) {
  return qel::bench::RunChild(std::move(args), qel::bench::ProgramDir(QEL_PROGRAM_DIR),
                             std::move(extra_env));
}

const std::string kProgram = qel::bench::ProgramDir(QEL_PROGRAM_DIR) + "/qel30g8";

void BM_WholeProgram(benchmark::State& state) {
  const int number = int(state.range(0));
  const qel::bench::BareMap map = qel::bench::kBareMaps[number - 1];
  const qel::bench::BareMap native_map = qel::bench::kNativeBareMaps[number - 1];
  state.SetLabel(std::string(qel::kGenerators[number - 1].name));
  std::vector<std::string> args = {kProgram, "--headless", "--clock", "12:00:00.00",
                                   "--speed", "max", "--max-seconds", "5"};
  if (number > 1)
    args.insert(args.end(),
                {"--keys", qel::io::KeyToken(qel::io::GeneratorKey(number))});
  // The CPU time of n floor steps.
  auto floor_cpu_s = [](qel::bench::BareMap floor, long n) {
    const double before = qel::bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(floor(n));
    return qel::bench::ThreadCpuSeconds() - before;
  };
  double program_s = 0, floor_s = 0, native_floor_s = 0;
  for (auto _ : state) {
    floor_s += floor_cpu_s(map, kReads);
    native_floor_s += floor_cpu_s(native_map, kReads);
    const qel::bench::ChildRun program = Run(args);
    state.SetIterationTime(program.cpu_s);
    program_s += program.cpu_s;
  }
  state.counters["program_cpu_s"] = program_s / double(state.iterations());
  state.counters["floor_cpu_s"] = floor_s / double(state.iterations());
  state.counters["floor_ratio"] = floor_s / program_s;
  state.counters["native_floor_cpu_s"] = native_floor_s / double(state.iterations());
  state.counters["native_floor_ratio"] = native_floor_s / program_s;
}
BENCHMARK(BM_WholeProgram)
    ->ArgName("generator")
    ->DenseRange(1, qel::kGeneratorCount)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HiddenPanel(benchmark::State& state) {
  const int number = int(state.range(0));
  state.SetLabel(std::string(qel::kGenerators[number - 1].name));
  const std::string generator = qel::io::KeyToken(qel::io::GeneratorKey(number));
  std::vector<std::string> shown = {kProgram, "--headless",    "--clock", "12:00:00.00", "--speed",
                                    "max",    "--max-seconds", "5",       "--keys",      generator};
  std::vector<std::string> hidden = shown;
  hidden.back() = generator + " code:178";
  double hidden_s = 0, shown_s = 0;
  for (auto _ : state) {
    const qel::bench::ChildRun with_panel = Run(shown);
    const qel::bench::ChildRun without = Run(hidden);
    state.SetIterationTime(without.cpu_s);
    hidden_s += without.cpu_s;
    shown_s += with_panel.cpu_s;
  }
  state.counters["hidden_cpu_s"] = hidden_s / double(state.iterations());
  state.counters["shown_cpu_s"] = shown_s / double(state.iterations());
  state.counters["hidden_ratio"] = hidden_s / shown_s;
}
BENCHMARK(BM_HiddenPanel)
    ->ArgName("generator")
    ->DenseRange(1, qel::kGeneratorCount)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstPoint(benchmark::State& state) {
  double run_s = 0, title_s = 0;
  for (auto _ : state) {
    const qel::bench::ChildRun title =
        Run({qel::bench::ProgramDir(QEL_PROGRAM_DIR) + "/QELTITLE.EXE"}, {"QEL_TITLE_HEADLESS=1"});
    const qel::bench::ChildRun run = Run({kProgram, "--headless", "--clock", "12:00:00.00", "--speed",
                                "max", "--max-seconds", "0.001"});
    state.SetIterationTime(run.wall_s - title.wall_s);
    run_s += run.wall_s;
    title_s += title.wall_s;
  }
  state.counters["start_up_ms"] = 1e3 * (run_s - title_s) / double(state.iterations());
  state.counters["title_ms"] = 1e3 * title_s / double(state.iterations());
}
BENCHMARK(BM_StartUpToFirstPoint)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
