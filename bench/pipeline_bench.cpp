// The cost of showing one point: the pipeline with its copies and the plotter, per symmetry mode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "pipeline/point_pipeline.h"
#include "commands/key_handler.h"
#include "program/program.h"
#include "ui/panel.h"
#include "backends/common/backends.h"

namespace {

// Member order matters: program is built on *system, so system is declared first and destroyed
// last.
struct Fixture {
  Fixture() {
    qel::io::Options options;
    options.headless = true;
    options.speed_max = true;
    options.clock_seconds = 0;
    system = qel::io::MakeHeadlessSystem(options);
    program = std::make_unique<qel::Program>(*system, qel::CommandUpCalls());
    qel::io::Screen& screen = program->screen();
    screen.SetMode(qel::io::ScreenMode::Vga640x480);
    qel::SetPlotWindow(screen, 22);
  }
  std::unique_ptr<qel::io::System> system;
  std::unique_ptr<qel::Program> program;
};

// Points along a spiral, made beforehand, so the plotter touches memory as a drawing does.
void BM_PointPipeline(benchmark::State& state) {
  Fixture f;
  qel::Program& p = *f.program;
  p.state.Sym = static_cast<int16_t>(state.range(0));
  p.state.TextureOn = static_cast<int16_t>(state.range(1));
  // The size, 65536, must stay a power of two, because the timed loop wraps its index with a mask
  // of size - 1.
  std::vector<std::pair<float, float>> points(1 << 16);
  for (size_t i = 0; i < points.size(); ++i) {
    // The radius stays within 20, inside the range of 22 given to the window and the pipeline. The
    // angle ends near 655, so the sine's argument reaches about 8.5 and the spiral swells and
    // shrinks almost three times.
    const float angle = 0.01f * float(i), radius = 20.0f * std::fabs(std::sin(angle * 0.013f));
    points[i] = {radius * std::cos(angle), radius * std::sin(angle)};
  }
  size_t i = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[i++ & (points.size() - 1)];
    // i has already moved on here, so the first point passes 1 and the sixteenth 0.
    qel::PointPipeline(p, x, y, static_cast<int16_t>(i & 15), 22);
  }
  // Counts points fed in, one per iteration; copies made under Sym lower the rate instead of
  // adding to it.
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
