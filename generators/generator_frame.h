// What all ten generators share: the request flags, the escape test, the showing
// of a point, the end of a pass and the pass loop with its restart point.
//
// Every real value a generator names is stored as a float; right-hand sides are evaluated in
// double and rounded when stored, and real loop counters add their step in single precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "commands/key_handler.h"
#include "pipeline/point_pipeline.h"
#include "program/program.h"
#include "machine/key_text.h"

namespace qel {

// Rounds a value evaluated in double to the single precision it is stored in. The empty asm pins
// the rounded value: GCC 12's SLP vectorizer was seen to drop a float rounding whose result is
// widened again at once (two such results side by side), keeping the double instead.
inline float Single(double v) {
  float f = static_cast<float>(v);
#if defined(__GNUC__) && defined(__SSE__)
  asm("" : "+x"(f));
#elif defined(__GNUC__)
  asm("" : "+m"(f));
#endif
  return f;
}

// x*y + z for floats x and y. Their product is exact in double, so only the sum is rounded either
// way and both forms give the same double; fused, the sum follows the product without a step
// between them on the orbit's critical path (a fast path only where the processor has it).
template <bool kFused>
inline double ProductPlus(float x, float y, double z) {
  if constexpr (kFused) {
    return __builtin_fma(double(x), double(y), z);
  } else {
    return double(x) * y + z;
  }
}

// Whether every processor this build runs on has the fused multiply-add. On x86-64 it is an
// extension: there a generator's loop is built a second time for the processors that have it
// (QEL_FUSED_MULTIPLY_ADD_AT_RUN_TIME), and the loop is chosen as each drawing starts.
#if defined(__FMA__)
inline constexpr bool kFusedMultiplyAddEverywhere = true;
#else
inline constexpr bool kFusedMultiplyAddEverywhere = false;
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__FMA__)
#define QEL_FUSED_MULTIPLY_ADD_AT_RUN_TIME 1
inline bool CpuFusesMultiplyAdd() { return __builtin_cpu_supports("fma"); }
#else
#define QEL_FUSED_MULTIPLY_ADD_AT_RUN_TIME 0
#endif

// Where a drawing's uniform numbers in [0, 1) come from: the program's one random source, or a
// fixed list in tests.
using Uniform = std::function<float()>;
inline Uniform ProgramUniform(Program& p) {
  return [&p] { return p.Rnd(); };
}

// Every drawing starts with no request pending.
inline void ClearRequests(Program& p) {
  p.state.StopFlag = 0;
  p.state.RestartFlag = 0;
}

// The escape test: is the point outside the picture square [-range, range]^2? A coordinate that
// is not a number counts as outside, so an orbit that broke down ends its drawing as an escaping
// one does instead of feeding NaN to the screen and the music.
inline bool Outside(float x, float y, float range) {
  return !(std::fabs(x) <= range && std::fabs(y) <= range);
}

inline int16_t NextSymbol(int16_t j) { return static_cast<int16_t>((j + 1) % 16); }

// The frame's escape test and showing: an escaped point ends the pass loop (i set to its limit)
// and is not shown; otherwise the symbol index advances and, after the transient of passes 0 to
// 100, the point goes to the pipeline.
inline void ShowOrEscape(Program& p, float x, float y, int16_t& j, float& i, float limit,
                         float range) {
  if (Outside(x, y, range)) {
    i = limit;
    return;
  }
  j = NextSymbol(j);
  if (i > 100) PointPipeline(p, x, y, j, range);
}

enum class PassEnd { kNext, kRestart, kStop };

// The end of every pass: the key read in it goes to the handler, then a restart request is taken
// (and cleared) before a stop request. A stop request stays set, so a restarted drawing still
// ends after its first pass.
inline PassEnd FinishPass(Program& p, io::KeyText key) {
  if (!key.empty()) HandleKey(p, key);
  if (p.state.RestartFlag == 1) {
    p.state.RestartFlag = 0;
    return PassEnd::kRestart;
  }
  return p.state.StopFlag == 1 ? PassEnd::kStop : PassEnd::kNext;
}

// Runs the restart point and then the loops until they end without a restart request. `loops`
// returns true when a restart was requested.
template <typename RestartPoint, typename Loops>
void RunDrawing(RestartPoint&& restart_point, Loops&& loops) {
  do {
    restart_point();
  } while (loops());
}

// The frame's pass loop: i runs in single precision from `first` to `limit`, the limit itself the
// last pass (limits stay far below 2^24, where adding 1 would no longer move a float). Each pass
// polls the keyboard, runs `pass(i)` (escape test, showing, map step; it may set i to the limit)
// and ends as FinishPass says; a restart re-runs the restart point and counts from `first` again.
template <typename RestartPoint, typename Pass>
void RunPasses(Program& p, float first, float limit, RestartPoint&& restart_point, Pass&& pass) {
  RunDrawing(restart_point, [&] {
    for (float i = first; i <= limit; i = i + 1.0f) {
      const io::KeyText key = p.ReadKey();
      pass(i);
      switch (FinishPass(p, key)) {
        case PassEnd::kRestart:
          return true;
        case PassEnd::kStop:
          i = limit;
          break;
        case PassEnd::kNext:
          break;
      }
    }
    return false;
  });
}

// The nearest 32-bit integer, halves to the even neighbour; nothing for a value that is not a
// number or lies outside the 32-bit range.
std::optional<int32_t> RoundHalfEven(double v);

}  // namespace qel
