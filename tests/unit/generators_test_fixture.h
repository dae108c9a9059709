// A program on the headless machine for the generator tests, its state as start-up leaves it
// (music off, symmetry 1), the plot window set up as a drawing starts, and every shown point
// recorded. Keys can be scripted at chosen keyboard reads: with 1000 reads per virtual second,
// "wait:N KEY" delivers KEY at read N (counting from 0), and a later wait counts from the read that
// delivered the key before it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generators/generator_frame.h"
#include "backends/headless/headless_system.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_program.h"

namespace qel::test {

struct ShownPoint {
  float x, y;
  int16_t s;
};

// Records the shown points; `after_point` (when set) runs after each, with the count so far, and
// can change the program state as a key handled by the note player would.
struct PointLog : PointObserver {
  void OnPoint(float x, float y, int16_t s) override {
    points.push_back({x, y, s});
    if (after_point) after_point(points.size());
  }
  std::vector<ShownPoint> points;
  std::function<void(size_t)> after_point;
};

class GeneratorRun {
 public:
  static constexpr double kClockSeconds = 10 * 3600.0 + 17.5;

  explicit GeneratorRun(const std::string& keys = "", float range = 1,
                        double clock_seconds = kClockSeconds)
      : t_(Options(keys, clock_seconds)) {
    p().state.Range = range;
    t_.SetPlotWindow(range);
    p().observer = &log_;
  }

  Program& p() { return *t_; }
  float& Range() { return p().state.Range; }
  const std::vector<ShownPoint>& points() const { return log_.points; }
  void AfterPoint(std::function<void(size_t)> f) { log_.after_point = std::move(f); }
  // Ends the drawing at the end of the pass that shows the n-th point.
  void StopAfter(size_t n) {
    AfterPoint([this, n](size_t count) {
      if (count == n) p().state.StopFlag = 1;
    });
  }
  // Keyboard reads so far (the virtual clock moves one millisecond per read).
  long reads() const {
    const auto& headless = static_cast<const io::HeadlessSystem&>(*t_.system);
    return long(headless.now_ns() / 1000000) + 1;
  }

  static constexpr double kReadsPerSecond = 1000;

 private:
  // 1000 reads a virtual second and no end of the run from outside.
  static io::Options Options(const std::string& keys, double clock_seconds) {
    io::Options options = TestOptions(keys);
    options.clock_seconds = clock_seconds;
    options.speed = kReadsPerSecond;
    options.speed_max = false;
    options.max_seconds = 1e9;
    return options;
  }

  TestProgram t_;
  PointLog log_;
};

// The caption without the blanks that pad it to its field.
inline std::string CaptionText(const Program& p) {
  std::string text = p.state.Caption.str();
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The text grid at a row and column (from 1); "~" where nothing stands.
inline std::string TextAt(Program& p, int row, int column, int length) {
  return Cells(p.screen(), row, column, length);
}

// Uniform numbers from a fixed list, in order.
inline Uniform FixedDraws(std::vector<float> values) {
  auto list = std::make_shared<std::vector<float>>(std::move(values));
  auto next = std::make_shared<size_t>(0);
  return [list, next]() -> float {
    EXPECT_LT(*next, list->size()) << "more draws than expected";
    return *next < list->size() ? (*list)[(*next)++] : 0.0f;
  };
}

}  // namespace qel::test
