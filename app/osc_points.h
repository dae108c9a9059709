// Each point shown, to OSC out (--osc-out): the pipeline's copies that land on the screen, at the
// pixel they are drawn at, so the program logic knows nothing of OSC.
#pragma once

#include "backends/common/osc_link.h"
#include "machine/screen.h"
#include "program/program.h"

namespace qel {

class OscPointSender final : public PointObserver {
 public:
  OscPointSender(const io::Screen& screen, io::OscOut& out) : screen_(screen), out_(out) {}
  void OnPoint(float /*x*/, float /*y*/, int16_t /*s*/) override {}
  void OnCopy(float u, float v, int16_t s) override {
    int x = 0, y = 0;
    if (screen_.MapToPixel(u, v, x, y)) out_.Point(x, y, s);
  }

 private:
  const io::Screen& screen_;
  io::OscOut& out_;
};

}  // namespace qel
