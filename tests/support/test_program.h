// A fresh program on the headless machine, for unit tests: by default clock fixed at noon and
// reads unpaced; options as the test needs them. The plot window of the drawing area is set up for
// a given range as a drawing starts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/key_handler.h"
#include "backends/common/backends.h"
#include "session/command_line.h"
#include "program/program.h"
#include "ui/panel.h"

namespace qel::test {

// Headless, the clock at noon, reads unpaced, and the key script given.
inline io::Options TestOptions(const std::string& keys = "") {
  io::Options options;
  options.headless = true;
  options.clock_seconds = 12 * 3600.0;
  options.speed_max = true;
  std::string error;
  if (!keys.empty()) {
    auto script = io::ParseKeyScript(keys, &error);
    EXPECT_TRUE(script.has_value()) << error;
    if (script) options.script = *script;
  }
  return options;
}

struct TestProgram {
  explicit TestProgram(const std::string& keys = "") : TestProgram(TestOptions(keys)) {}
  explicit TestProgram(const io::Options& options)
      : system(io::MakeHeadlessSystem(options)),
        program(std::make_unique<Program>(*system, CommandUpCalls())) {}
  // The drawing area with the plot window [-range, range]^2, y upwards, as a drawing starts.
  void SetPlotWindow(float range) {
    program->screen().SetMode(io::ScreenMode::Vga640x480);
    qel::SetPlotWindow(program->screen(), range);
  }
  Program& operator*() { return *program; }
  Program* operator->() { return program.get(); }

  std::unique_ptr<io::System> system;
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
