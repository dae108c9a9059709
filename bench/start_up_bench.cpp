// How long the program takes from being started to its end, as whole processes, against a C
// program that maps only the C library (built beside it with the same flags): a short headless run
// (one thousandth of a second of virtual time: the launcher, which makes such a run itself, and
// its title program), and --version (answered by the launcher at once). The three take turns, so
// a busy machine slows them alike; min and median over every start, in milliseconds, and each
// min over the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace {

struct Starts {
  std::vector<double> wall_ms;
  double Min() const { return *std::min_element(wall_ms.begin(), wall_ms.end()); }
  double Median() {
    std::nth_element(wall_ms.begin(), wall_ms.begin() + long(wall_ms.size() / 2), wall_ms.end());
    return wall_ms[wall_ms.size() / 2];
  }
};

double WallMs(std::vector<std::string> args) {
  const qel::bench::ChildRun run = qel::bench::RunChild(std::move(args), QEL_PROGRAM_DIR);
  return run.ended_well() ? 1e3 * run.wall_s : -1;
}

void BM_StartToEnd(benchmark::State& state) {
  const std::string program = std::string(QEL_PROGRAM_DIR) + "/qel30g8";
  const std::vector<std::string> short_run = {
      program, "--headless", "--clock", "12:00:00.00", "--speed", "max", "--max-seconds", "0.001"};
  Starts floor, run, version;
  for (auto _ : state) {
    floor.wall_ms.push_back(WallMs({QEL_LIBC_ONLY}));
    run.wall_ms.push_back(WallMs(short_run));
    version.wall_ms.push_back(WallMs({program, "--version"}));
    if (run.wall_ms.back() < 0 || version.wall_ms.back() < 0 || floor.wall_ms.back() < 0) {
      state.SkipWithError("a start did not end well");
      return;
    }
    state.SetIterationTime(run.wall_ms.back() / 1e3);
  }
  state.counters["libc_only_min_ms"] = floor.Min();
  state.counters["libc_only_median_ms"] = floor.Median();
  state.counters["short_run_min_ms"] = run.Min();
  state.counters["short_run_median_ms"] = run.Median();
  state.counters["version_min_ms"] = version.Min();
  state.counters["version_median_ms"] = version.Median();
  // Of the fastest starts, which a busy machine disturbs least.
  state.counters["short_run_over_floor"] = run.Min() / floor.Min();
  state.counters["version_over_floor"] = version.Min() / floor.Min();
}
BENCHMARK(BM_StartToEnd)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
