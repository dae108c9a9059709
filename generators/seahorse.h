// Seahorse: a grid of 5 x 20 short orbits of a drifting map built on Ripple(s) = sin(sin(3s) + s),
// each shown shifted by (-2, -2).
#pragma once

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

struct SeahorseParams {
  float Lambda = 0, ee = 0;
};
struct SeahorsePoint {
  float x = 0, y = 0;
};

float Ripple(float s);
SeahorseParams DrawSeahorseParams(const Uniform& rnd);
// One step at time t, with the orbit's copy L of Lambda.
SeahorsePoint SeahorseStep(const SeahorseParams& h, float L, SeahorsePoint q, float t);
CaptionText SeahorseCaption(const SeahorseParams& h);

// The loop counters: rows u = -1..1 step 0.5, columns v = -1 step 0.1 while v <= 1 (20 columns,
// each sum rounded to single precision), times t = 1..30 step 0.5.
inline constexpr float kSeahorseRowFirst = -1.0f, kSeahorseRowLast = 1.0f, kSeahorseRowStep = 0.5f;
inline constexpr float kSeahorseColumnFirst = -1.0f, kSeahorseColumnLast = 1.0f,
                       kSeahorseColumnStep = 0.1f;
inline constexpr float kSeahorseTimeFirst = 1.0f, kSeahorseTimeLast = 30.0f,
                       kSeahorseTimeStep = 0.5f;

void RunSeahorse(Program& p, float Range, const SeahorseParams& h);

}  // namespace qel
