// A headless run with music on, as a process of its own: its CPU for an hour of virtual time
// (--speed max, so the notes set the pace: about 29,000 of them), where nothing takes the sound,
// against the same run writing it to a sound file, which renders every sample (measured over six
// minutes and counted ten times, to keep the file at 32 MB). rendered_ratio is the second over
// the first: what making the sound costs a run that wants it.
//
// QEL_BENCH_PROGRAM_DIR names another build's output folder to measure (another version of the
// program, side by side with this one); by default the one this benchmark was built with.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace {

std::string ProgramDir() { return qel::bench::ProgramDir(QEL_PROGRAM_DIR); }

// The run, music on from the start (M), its output thrown away.
qel::bench::ChildRun RunMusic(const std::string& seconds, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {ProgramDir() + "/qel30g8",
                                   "--headless",
                                   "--clock",
                                   "12:00:00.00",
                                   "--speed",
                                   "max",
                                   "--max-seconds",
                                   seconds,
                                   "--keys",
                                   "M"};
  args.insert(args.end(), extra.begin(), extra.end());
  return qel::bench::RunChild(std::move(args), ProgramDir());
}

void BM_HeadlessMusicHour(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qel-music-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string wav = (folder / "hour.wav").string();
  double silent_s = 0, rendered_s = 0;
  for (auto _ : state) {
    const qel::bench::ChildRun silent = RunMusic("3600");
    const qel::bench::ChildRun rendered = RunMusic("360", {"--wav", wav});
    if (!silent.ended_well() || !rendered.ended_well()) state.SkipWithError("a run failed");
    state.SetIterationTime(silent.cpu_s);
    silent_s += silent.cpu_s;
    rendered_s += 10 * rendered.cpu_s;
  }
  std::filesystem::remove_all(folder);
  state.counters["silent_hour_cpu_s"] = silent_s / double(state.iterations());
  state.counters["rendered_hour_cpu_s"] = rendered_s / double(state.iterations());
  state.counters["rendered_ratio"] = rendered_s / silent_s;
}
BENCHMARK(BM_HeadlessMusicHour)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
