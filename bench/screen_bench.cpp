// Costs of the screen operations on the plotting path.
#include <benchmark/benchmark.h>

#include "machine/screen.h"
#include "ui/panel.h"

namespace qel::io {
namespace {

Screen PlotScreen() {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  SetPlotWindow(s, 22);
  return s;
}

// One plotted point: map, read, colour-cycle, write.
void BM_PlotPoint(benchmark::State& state) {
  Screen s = PlotScreen();
  double x = -21.9, y = 0.3;
  for (auto _ : state) {
    // The pointer may be null, so it is tested before the write. Adding 9 modulo 16 visits all 16
    // colours before repeating: 0, 9, 2, 11.
    if (uint8_t* pixel = s.PixelToChange(x, y)) *pixel = uint8_t((*pixel + 9) & 15);
    x += 0.0137;
    // x runs from -23 to 23, beyond the 22 given to SetPlotWindow, so points out there are timed
    // too.
    if (x > 23) x = -23;
    y = -y;
  }
}
BENCHMARK(BM_PlotPoint);

void BM_SetReadPixel(benchmark::State& state) {
  Screen s = PlotScreen();
  double x = -21.9;
  for (auto _ : state) {
    // The same colour step as BM_PlotPoint, but the coordinates are passed twice, to read and to
    // write.
    s.SetPixel(x, 1.5, (s.ReadPixel(x, 1.5) + 9) % 16);
    x += 0.0137;
    if (x > 23) x = -23;
  }
}
BENCHMARK(BM_SetReadPixel);

void BM_DrawSymbol(benchmark::State& state) {
  Screen s = PlotScreen();
  const Image bead{3, 3, {8, 11, 7, 11, 3, 11, 15, 11, 0}};
  double x = -21.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.DrawImage(x, 2.5, bead));
    x += 0.0137;
    if (x > 23) x = -23;
  }
}
BENCHMARK(BM_DrawSymbol);

// The hidden-panel fill of the whole drawing area.
void BM_FloodFillArea(benchmark::State& state) {
  Screen s = PlotScreen();
  for (auto _ : state) {
    // One iteration is two fills: going back to 0 leaves the next 7 pixels to change.
    s.FloodFill(0, 0, 7, 9);
    s.FloodFill(0, 0, 0, 9);
  }
}
BENCHMARK(BM_FloodFillArea);

void BM_PrintLine(benchmark::State& state) {
  Screen s = PlotScreen();
  s.SetTextRows(60);
  for (auto _ : state) {
    // The 15 characters from column 65 end at column 79.
    s.Locate(40, 65);
    s.Print("offset = 12    ", false);
  }
}
BENCHMARK(BM_PrintLine);

}  // namespace
}  // namespace qel::io
