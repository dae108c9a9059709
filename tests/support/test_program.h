// A fresh program on the headless machine, for unit tests: clock fixed, reads unpaced, the plot
// window of the drawing area set up for a given range.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/key_handler.h"
#include "program/program.h"
#include "ui/panel.h"
#include "platform/backends.h"
#include "platform/command_line.h"

namespace qel::test {

struct TestProgram {
  explicit TestProgram(const std::string& keys = "") {
    platform::Options options;
    options.headless = true;
    options.clock_seconds = 12 * 3600.0;
    options.speed_max = true;
    std::string error;
    if (!keys.empty()) options.script = *platform::ParseKeyScript(keys, &error);
    system = platform::MakeHeadlessSystem(options);
    program = std::make_unique<Program>(*system, CommandUpCalls());
  }
  // The drawing area with the plot window [-range, range]^2, y upwards, as a drawing starts.
  void SetPlotWindow(float range) {
    program->screen().SetMode(platform::ScreenMode::Vga640x480);
    qel::SetPlotWindow(program->screen(), range);
  }
  Program& operator*() { return *program; }
  Program* operator->() { return program.get(); }

  std::unique_ptr<platform::System> system;
  std::unique_ptr<Program> program;
};

// Records what the pipeline sees.
struct RecordingObserver : PointObserver {
  struct Point {
    float x, y;
    int16_t s;
  };
  void OnPoint(float x, float y, int16_t s) override { points.push_back({x, y, s}); }
  void OnCopy(float u, float v, int16_t s) override { copies.push_back({u, v, s}); }
  std::vector<Point> points, copies;
};

}  // namespace qel::test
