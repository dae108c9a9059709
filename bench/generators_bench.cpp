// Each generator's whole frame (key polls, escape test, pipeline, plotter; headless, music off,
// reads unpaced, Sym 1) in shown points per second, beside the program's map step and the floor:
// the same map as a plain loop (bench/bare_maps.h).
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/common/backends.h"
#include "bench/native_bare_maps.h"
#include "bench/thread_cpu.h"
#include "commands/key_handler.h"
#include "generators/chaotic_icon.h"
#include "generators/chebyshchev.h"
#include "generators/duffing.h"
#include "generators/generators.h"
#include "generators/hopalong.h"
#include "generators/ikeda.h"
#include "generators/ivanov.h"
#include "generators/julia.h"
#include "generators/kam_torus.h"
#include "generators/mira.h"
#include "generators/seahorse.h"
#include "program/program.h"
#include "ui/panel.h"

namespace {

using namespace qel;

// Passes 101 to 500000 of a Mira drawing that runs to its end.
constexpr long kMiraShownPoints = 500000 - 100;

// Counts the shown points and their copies; ends a drawing after `cap` points (Chebyshchev never
// ends by itself).
struct Counter : PointObserver {
  void OnPoint(float, float, int16_t) override {
    ++shown;
    if (++in_drawing == cap) p->state.StopFlag = 1;
  }
  void OnCopy(float, float, int16_t) override { ++copies; }
  Program* p = nullptr;
  long shown = 0, copies = 0, in_drawing = 0;
  long cap = 200000;
};

// A fresh headless machine with unpaced reads, its clock at `clock_seconds`, set up as the main
// loop leaves it before a drawing: random source seeded, VGA mode, the drawing area for `range`.
struct Machine {
  Machine(double clock_seconds, int16_t sym, PointObserver* observer) {
    io::Options options;
    options.headless = true;
    options.speed_max = true;
    options.clock_seconds = clock_seconds;
    system = io::MakeHeadlessSystem(options);
    p = std::make_unique<Program>(*system, CommandUpCalls());
    p->state.Sym = sym;
    p->observer = observer;
    p->random.SeedFromTimeOfDay(system->TimeOfDaySeconds());
  }
  void SetRange(float range) {
    p->state.Range = range;
    p->screen().SetMode(io::ScreenMode::Vga640x480);
    SetPlotWindow(p->screen(), range);
  }
  std::unique_ptr<io::System> system;
  std::unique_ptr<Program> p;
};

// One drawing per iteration, each on a fresh machine whose clock is a hundredth later, so every
// drawing has new parameters (with reads unpaced the virtual clock does not move by itself).
void Frames(benchmark::State& state, int number, int16_t sym) {
  const GeneratorEntry& g = kGenerators[number - 1];
  state.SetLabel(std::string(g.name));
  Counter counter;
  long drawings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Machine machine(9 * 3600.0 + 0.01 * double(drawings), sym, &counter);
    Program& p = *machine.p;
    counter.p = &p;
    counter.in_drawing = 0;
    machine.SetRange(g.range < 0 ? float(double(p.Rnd()) * -g.range) : g.range);
    state.ResumeTiming();
    g.run(p, p.state.Range);
    ++drawings;
  }
  state.counters["points_per_s"] =
      benchmark::Counter(double(counter.shown), benchmark::Counter::kIsRate);
  state.counters["copies_per_s"] =
      benchmark::Counter(double(counter.copies), benchmark::Counter::kIsRate);
  state.counters["points_per_drawing"] = double(counter.shown) / double(drawings);
}

void BM_Frame(benchmark::State& state) { Frames(state, int(state.range(0)), 1); }
BENCHMARK(BM_Frame)
    ->ArgName("generator")
    ->DenseRange(1, kGeneratorCount)
    ->Unit(benchmark::kMillisecond);

// Mira's steady state: one long drawing per iteration with the floor's own parameters and start
// (the same orbit as BM_Bare/1, which never leaves its square), music off, and nothing watching
// the points, as in the program. Every pass after the transient shows its point; each point makes
// `copies_per_point` copies under Sym. floor_ratio: the floor doing as many steps of the same
// orbit, timed in each iteration beside the drawing, over the drawing's time (pairs, so that a
// machine whose speed drifts still gives a fair ratio).
void BM_MiraLongDrawing(benchmark::State& state) {
  const int16_t sym = int16_t(state.range(0));
  const MiraParams m = MiraParamsFrom(0.1f, 0.9995f);
  constexpr float kRange = 22;
  {
    Counter counter;
    counter.cap = -1;
    Machine machine(9 * 3600.0, sym, &counter);
    counter.p = machine.p.get();
    machine.SetRange(kRange);
    RunMira(*machine.p, kRange, m);
    if (counter.shown != kMiraShownPoints) state.SkipWithError("the orbit left its square");
    state.counters["copies_per_point"] = double(counter.copies) / double(counter.shown);
  }
  double floor_s = 0, drawing_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double floor_start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(bench::BareMira(kMiraShownPoints));
    floor_s += bench::ThreadCpuSeconds() - floor_start;
    Machine machine(9 * 3600.0, sym, nullptr);
    machine.SetRange(kRange);
    state.ResumeTiming();
    const double drawing_start = bench::ThreadCpuSeconds();
    RunMira(*machine.p, kRange, m);
    drawing_s += bench::ThreadCpuSeconds() - drawing_start;
  }
  state.counters["points_per_s"] = benchmark::Counter(
      double(state.iterations()) * double(kMiraShownPoints), benchmark::Counter::kIsRate);
  state.counters["floor_ratio"] = floor_s / drawing_s;
}
BENCHMARK(BM_MiraLongDrawing)
    ->ArgName("Sym")
    ->Arg(1)
    ->Arg(20)
    ->Arg(60)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

// The bare map steps, from a typical start, back to it when the orbit leaves its square.
template <typename Point, typename Step>
void RunSteps(benchmark::State& state, Point start, float range, Step step) {
  Point q = start;
  for (auto _ : state) {
    q = step(q);
    benchmark::DoNotOptimize(q);
    if (Outside(q.x, q.y, range)) q = start;
  }
  state.counters["steps_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MiraStep(benchmark::State& s) {
  const MiraParams m = MiraParamsFrom(0.1f, 0.9995f);
  RunSteps(s, MiraStart(m), 22, [&](MiraPoint q) { return MiraStep(m, q); });
}
void BM_KamStep(benchmark::State& s) {
  const KamParams k{1.3f, 1.0f};
  const KamTurn turn = KamTurnOf(k);
  RunSteps(s, KamStart(0.5f), 1, [&](KamPoint q) { return KamStep(k, turn, q); });
}
void BM_HopalongStep(benchmark::State& s) {
  const HopalongParams h = HopalongParamsFrom(-1.7f);
  RunSteps(s, HopalongPoint{}, 5, [&](HopalongPoint q) { return HopalongStep(h, q, 5); });
}
void BM_SeahorseStep(benchmark::State& s) {
  const SeahorseParams h{0.5f, 0.1f};
  RunSteps(s, SeahorsePoint{0.5f, 0.5f}, 6,
           [&](SeahorsePoint q) { return SeahorseStep(h, h.Lambda, q, 10.5f); });
}
void BM_ChebyshchevStep(benchmark::State& s) {
  const int16_t degree = int16_t(s.range(0));
  RunSteps(s, ChebyshchevPoint{0.3f, -0.4f}, 2,
           [&](ChebyshchevPoint q) { return ChebyshchevStep(degree, 0.1f, q); });
}
void BM_IkedaStep(benchmark::State& s) {
  const IkedaParams k{0.4f, 0.9f, 6.0f};
  RunSteps(s, IkedaPoint{kIkedaX0, kIkedaY0}, 3, [&](IkedaPoint q) { return IkedaStep(k, q); });
}
void BM_JuliaStep(benchmark::State& s) {
  const JuliaParams c{0.3f, -0.2f};
  bool flip = false;
  RunSteps(s, JuliaPoint{0.25f, 0}, 2, [&](JuliaPoint q) {
    flip = !flip;
    return JuliaStep(c, q, false, flip ? 0.7f : 0.2f);
  });
}
void BM_IvanovStep(benchmark::State& s) {
  IvanovParams k;
  k.us0 = 8;
  k.vs0 = 3;
  k.rkh = 0.2f;
  k.rq = 7.3f;
  const IvanovRotation r = IvanovRotationOf(k.rq);
  struct P {
    float x, y;
    IvanovPoint q;
  };
  RunSteps(s, P{8, 3, {8, 3, 0}}, 20, [&](P p) {
    p.q = IvanovStep(k, r, p.q);
    return P{p.q.u, p.q.v, p.q};
  });
}
void BM_IconStep(benchmark::State& s) {
  IconParams c;
  c.n = float(s.range(0));
  c.gamma = 1.0f;
  c.omega = 0.1f;
  const int16_t rounds = IconPowerRounds(c.n);
  RunSteps(s, IconPoint{kIconX0, kIconY0}, 1, [&](IconPoint q) { return IconStep(c, rounds, q); });
}
void BM_DuffingStep(benchmark::State& s) {
  DuffingParams d;
  d.a = 0.5f;
  d.b = 0.25f;
  d.c = 0.25f;
  struct P {
    float x, y;
    DuffingPoint q;
  };
  RunSteps(s, P{1.75f, -2.625f, {1.75f, -2.625f, 0}}, 10, [&](P p) {
    p.q = DuffingStep(d, p.q);
    return P{p.q.x, p.q.y, p.q};
  });
}

// The floor, in steps per second: built with the project's flags (native 0) or for this
// processor (native 1).
void BM_Bare(benchmark::State& state) {
  const int number = int(state.range(0));
  const bench::BareMap map =
      (state.range(1) ? bench::kNativeBareMaps : bench::kBareMaps)[number - 1];
  state.SetLabel(std::string(kGenerators[number - 1].name));
  constexpr long kSteps = 4096;
  for (auto _ : state) benchmark::DoNotOptimize(map(kSteps));
  state.counters["steps_per_s"] =
      benchmark::Counter(double(state.iterations()) * kSteps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Bare)
    ->ArgNames({"generator", "native"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kGeneratorCount, 1), {0, 1}});

BENCHMARK(BM_MiraStep);
BENCHMARK(BM_KamStep);
BENCHMARK(BM_HopalongStep);
BENCHMARK(BM_SeahorseStep);
BENCHMARK(BM_ChebyshchevStep)->ArgName("degree")->Arg(1)->Arg(11);
BENCHMARK(BM_IkedaStep);
BENCHMARK(BM_JuliaStep);
BENCHMARK(BM_IvanovStep);
BENCHMARK(BM_IconStep)->ArgName("n")->Arg(3)->Arg(9);
BENCHMARK(BM_DuffingStep);

}  // namespace
