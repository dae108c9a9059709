// Every shown point passes here: it is multiplied by the symmetry mode Sym, and each copy is
// played (when music or recording is on) and drawn.
#pragma once

#include <cstdint>

#include "pipeline/plotter.h"
#include "program/program.h"
#include "program/symmetry.h"

namespace qel {

// The whole road of a point: observer, copies, note player, plotter.
void PointPipelineInFull(Program& p, float x, float y, int16_t s, float r);

// The point alone, silent and unwatched (Sym 1, music and recording off, no observer), is what
// most drawings do with nearly every point: it is drawn here, within the generator's own loop, so
// the orbit's values stay where the map step left them. It draws what the full road would.
inline void PointPipeline(Program& p, float x, float y, int16_t s, float r) {
  if (p.state.Sym == kPointOnlySym && p.state.MusicOn != 1 && p.state.MidiOn != 1 &&
      p.observer == nullptr) {
    DrawPoint(p, x, y, s);
    return;
  }
  PointPipelineInFull(p, x, y, s, r);
}

float PolarAngle(float x, float y);

}  // namespace qel
