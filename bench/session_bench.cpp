// How fast a headless run is rendered to a video, against the run's own length: 60 seconds of
// Mira with music, scale 2; how fast a journal of that run replays, against the scripted run
// itself; and a long session of each generator (1e9 keyboard reads, about 28 hours at the window's
// pace), its peak memory and its journal's size. Measured on the whole program, as a user runs it;
// restrict the cores with taskset (taskset -c 0,1 build/bench/session_bench) to measure a 2-core
// machine. The long sessions take minutes: --benchmark_filter=LongSession picks them alone,
// QEL_LONG_SESSION_SECONDS shortens them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/child_run.h"
#include "generators/generators.h"
#include "session/key_script.h"
#include "session/program_actions.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRun_s = 60;

// A folder of its own with the title program, removed at the end.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "qel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    fs::copy_file(fs::path(QEL_OUTPUT_DIR) / "QELTITLE.EXE", path / "QELTITLE.EXE");
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// Runs the program in the folder, its messages dropped; false when it did not end well.
bool RunProgram(const Folder& folder, const std::vector<std::string>& args) {
  std::vector<std::string> all = {(fs::path(QEL_OUTPUT_DIR) / "qel30g8").string()};
  all.insert(all.end(), args.begin(), args.end());
  return qel::bench::RunChild(std::move(all), folder.path.string()).ended_well();
}

const std::vector<std::string> kMiraWithMusic = {
    "--headless", "--clock", "12:00:00.00", "--max-seconds", "60", "--keys", "M"};

void BM_RenderVideo(benchmark::State& state, std::string file) {
  Folder folder;
  std::vector<std::string> args = kMiraWithMusic;
  args.insert(args.end(), {"--video", file});
  for (auto _ : state)
    if (!RunProgram(folder, args)) state.SkipWithError("the run failed");
  state.counters["realtime_factor"] =
      benchmark::Counter(kRun_s * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RenderVideo, mp4, std::string("run.mp4"))
    ->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderVideo, webm, std::string("run.webm"))
    ->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderVideo, mkv, std::string("run.mkv"))
    ->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same run without a video: what the video adds.
void BM_ScriptedRun(benchmark::State& state) {
  Folder folder;
  for (auto _ : state)
    if (!RunProgram(folder, kMiraWithMusic)) state.SkipWithError("the run failed");
  state.counters["realtime_factor"] =
      benchmark::Counter(kRun_s * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptedRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run again from its journal.
void BM_Replay(benchmark::State& state) {
  Folder folder;
  std::vector<std::string> keep = kMiraWithMusic;
  keep.insert(keep.end(), {"--journal", "run.txt"});
  if (!RunProgram(folder, keep)) state.SkipWithError("the scripted run failed");
  for (auto _ : state)
    if (!RunProgram(folder, {"--headless", "--replay", "run.txt"}))
      state.SkipWithError("the replay failed");
  state.counters["realtime_factor"] =
      benchmark::Counter(kRun_s * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long unpaced session of each generator (its function key), kept in its journal: memory must
// stay flat (under 32 MiB) and the journal hold little more than the keys (under 1 MB).
void BM_LongSession(benchmark::State& state) {
  const char* seconds = std::getenv("QEL_LONG_SESSION_SECONDS");
  const std::string run_s = seconds ? seconds : "1000";  // a million reads a second
  const std::string key = qel::io::KeyToken(qel::io::GeneratorKey(int(state.range(0))));
  Folder folder;
  const std::vector<std::string> args = {"--headless",  "--speed",       "max",    "--clock",
                                         "01:02:03.04", "--max-seconds", run_s,    "--keys",
                                         key,           "--journal",     "run.txt"};
  qel::bench::ChildRun run;
  for (auto _ : state) {
    std::vector<std::string> all = {(fs::path(QEL_OUTPUT_DIR) / "qel30g8").string()};
    all.insert(all.end(), args.begin(), args.end());
    run = qel::bench::RunChild(std::move(all), folder.path.string());
    if (!run.ended_well()) state.SkipWithError("the run failed");
  }
  std::error_code ignored;
  state.counters["peak_memory_MiB"] = run.peak_memory_mib;
  state.counters["journal_bytes"] = double(fs::file_size(folder.path / "run.txt", ignored));
  state.counters["reads_per_s"] = benchmark::Counter(
      std::stod(run_s) * 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongSession)
    ->DenseRange(1, qel::kGeneratorCount)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
