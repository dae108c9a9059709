// The cost of showing one point: the pipeline with its copies and the plotter, per symmetry mode.
#include <benchmark/benchmark.h>

#include <cmath>

#include "frame/point_pipeline.h"
#include "frame/program.h"
#include "platform/backends.h"

namespace {

struct Fixture {
  Fixture() {
    qel::platform::Options options;
    options.headless = true;
    options.speed_max = true;
    options.clock_seconds = 0;
    system = qel::platform::MakeHeadlessSystem(options);
    program = std::make_unique<qel::Program>(*system);
    qel::platform::Screen& screen = program->screen();
    screen.SetMode(qel::platform::ScreenMode::Vga640x480);
    screen.SetViewport(0, 0, 500, 479);
    screen.SetWindow(-22, -22, 22, 22, true);
  }
  std::unique_ptr<qel::platform::System> system;
  std::unique_ptr<qel::Program> program;
};

// Points along a spiral, so the plotter touches memory as a drawing does.
void BM_PointPipeline(benchmark::State& state) {
  Fixture f;
  qel::Program& p = *f.program;
  p.state.Sym = static_cast<int16_t>(state.range(0));
  p.state.TextureOn = static_cast<int16_t>(state.range(1));
  float angle = 0;
  int16_t j = 0;
  for (auto _ : state) {
    angle += 0.01f;
    const float radius = 20.0f * std::fabs(std::sin(angle * 0.013f));
    qel::PointPipeline(p, radius * std::cos(angle), radius * std::sin(angle), j, 22);
    j = static_cast<int16_t>((j + 1) & 15);
  }
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointPipeline)
    ->ArgNames({"Sym", "texture"})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({60, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({60, 1});

}  // namespace
