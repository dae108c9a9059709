// What the panel's status lines showed when the panel last wrote them all: the values they were
// made from. A panel drawn again with the same values over a screen untouched there since would
// change no cell, so it leaves them as they are (ui/status_lines.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/screen.h"
#include "program/fixed_text.h"

namespace qel {

// The values the status lines are made from, each of the type it has in ProgramState.
struct StatusValues {
  int16_t Offset = 0, ImproviseOn = 0, Sym = 0, Tempo = 0, Scale = 0, CF = 0, XOn = 0, YOn = 0;
  FixedText<7> StyleText;
  FixedText<6> MeterText;
  FixedText<3> TextureText;
  FixedText<11> GeneratorName;
};

// Calls `each(value, state_value)` for every one of them, `values` and `state` being a
// StatusValues and a ProgramState: the one list of them, for keeping and for comparing.
template <typename Values, typename State, typename Each>
void ForEachStatusValue(Values& values, State& state, Each&& each) {
  each(values.Offset, state.Offset);
  each(values.ImproviseOn, state.ImproviseOn);
  each(values.Sym, state.Sym);
  each(values.Tempo, state.Tempo);
  each(values.Scale, state.Scale);
  each(values.CF, state.CF);
  each(values.XOn, state.XOn);
  each(values.YOn, state.YOn);
  each(values.StyleText, state.StyleText);
  each(values.MeterText, state.MeterText);
  each(values.TextureText, state.TextureText);
  each(values.GeneratorName, state.GeneratorName);
}

struct ShownStatus {
  bool known = false;  // written all at once, and watched on the screen since
  StatusValues values;
  std::string scale_name;
  // When the screen last found the rectangles of the status lines and of the panel's fixed parts
  // untouched (Screen::AllUntouched).
  uint64_t untouched_at = platform::Screen::kNever;
  uint64_t fixed_parts_untouched_at = platform::Screen::kNever;
};

}  // namespace qel
