// OSC against the whole program, on loopback: how soon an action sent to --osc-in takes effect
// (a pause: the last point --osc-out sends after it; goal under 5 ms), and whether --osc-out loses
// any of a run's points at --speed 10000 (the run's own tally against what a receiver got).
#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "backends/common/wall_clock.h"
#include "tests/support/run_program.h"

namespace {

using namespace qel::test;

// A receiver on loopback that counts points and keeps when the last came.
struct Receiver {
  Receiver() {
    server = lo_server_thread_new(nullptr, nullptr);
    lo_server_thread_add_method(server, "/qel/point", "iii", TakePoint, this);
    lo_server_thread_start(server);
  }
  ~Receiver() { lo_server_thread_free(server); }
  static int TakePoint(const char*, const char*, lo_arg**, int, lo_message, void* data) {
    auto* self = static_cast<Receiver*>(data);
    ++self->points;
    self->last_point_ns = qel::io::SteadyNowNs();
    return 0;
  }
  std::string port() const { return std::to_string(lo_server_thread_get_port(server)); }
  lo_server_thread server;
  std::atomic<int64_t> points{0}, last_point_ns{0};
};

void BM_OscActionLatency(benchmark::State& state) {
  Receiver receiver;
  WorkFolder folder;
  ChildProcess program;
  program.Start({ProgramPath().string(), "--headless", "--osc-in", "0", "--osc-out",
                 "127.0.0.1:" + receiver.port(), "--max-seconds", "600"},
                OwnEnvironment(), folder.path(), "", folder / "err.txt");
  std::smatch port;
  const std::regex kListening("OSC in on 127\\.0\\.0\\.1:([0-9]+)");
  std::string err;
  PollUntil([&] {
    err = folder.Read("err.txt");
    return std::regex_search(err, port, kListening);
  });
  lo_address in = lo_address_new("127.0.0.1", std::string(port[1]).c_str());
  std::vector<double> latencies_ms;
  for (auto _ : state) {
    state.PauseTiming();
    lo_send(in, "/qel/key", "s", "Space");  // on again, and let it draw a while
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    state.ResumeTiming();
    const int64_t sent_ns = qel::io::SteadyNowNs();
    lo_send(in, "/qel/pause", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every point sent has come
    latencies_ms.push_back(double(std::max<int64_t>(receiver.last_point_ns - sent_ns, 0)) * 1e-6);
  }
  lo_send(in, "/qel/escape", "");
  lo_send(in, "/qel/escape", "");
  program.Wait(10);
  lo_address_free(in);
  std::sort(latencies_ms.begin(), latencies_ms.end());
  state.counters["median_ms"] = latencies_ms[latencies_ms.size() / 2];
  state.counters["max_ms"] = latencies_ms.back();
}
BENCHMARK(BM_OscActionLatency)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OscPointsAtSpeed10000(benchmark::State& state) {
  for (auto _ : state) {
    Receiver receiver;
    WorkFolder folder;
    const RunResult run =
        folder.Run({"--headless", "--osc-out", "127.0.0.1:" + receiver.port(), "--speed", "10000",
                    "--keys", "wait:3000 Q", "--max-seconds", "4"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::smatch tally;
    const std::regex kSent("([0-9]+) points");
    const int64_t sent = std::regex_search(run.err, tally, kSent) ? std::stoll(tally[1]) : -1;
    state.counters["sent"] = double(sent);
    state.counters["received"] = double(receiver.points);
    state.counters["lost"] = double(sent - receiver.points);
    state.counters["dropped_in_program"] = run.err.find("dropped") != std::string::npos ? 1 : 0;
  }
}
BENCHMARK(BM_OscPointsAtSpeed10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
