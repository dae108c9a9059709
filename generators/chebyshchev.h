// Chebyshchev: a swarm of up to 26 points under x' = x - h*sin(Td(y)), y' = y + h*sin(Td(x)), Td
// the Chebyshev polynomial of the first kind of degree d, in a random window; points that leave
// it are put back at random, and each point's symbol index comes from the screen colour there.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/generator_frame.h"
#include "program/caption_text.h"

namespace qel {

inline constexpr int16_t kChebyshevMaxDegree = 11;
inline constexpr int32_t kChebyshchevSweeps = 5000000;

// T1..T11, each polynomial value rounded to single precision before it is combined.
float ChebyshevT(int16_t degree, float s);
// A uniform value in [-h, h): (r*h)*2 - h.
float RandomSymmetric(const Uniform& rnd, float h);

struct ChebyshchevSetup {
  int16_t degree = 1;         // 1..11
  float h = 0;                // step factor
  int16_t count = 1;          // N%, the points of the swarm, 1..26
  float limit = 0;            // the window's half-width, a copy of Range
  std::vector<float> xx, yy;  // start points, index 1..count
};
struct ChebyshchevPoint {
  float x = 0, y = 0;
};

// Draws degree, h, N% and the start points in their order; limit is the given Range.
ChebyshchevSetup DrawChebyshchevSetup(const Uniform& rnd, float Range);
ChebyshchevPoint ChebyshchevStep(int16_t degree, float h, ChebyshchevPoint q);
// The whole caption, head and every start point; storing it in Caption cuts it at 255.
CaptionText ChebyshchevCaption(const ChebyshchevSetup& c);
// (screen colour + 1) mod 16: a point outside the picture area (-1) and colour 15 give 0.
int16_t SymbolFromColour(int colour);

void RunChebyshchev(Program& p, const Uniform& rnd, const ChebyshchevSetup& c);

}  // namespace qel
