// What the panel's status lines showed when the panel last wrote them all: the values they were
// made from. A panel drawn again with the same values over a screen untouched there since would
// change no cell, so it leaves them as they are (ui/status_lines.h).
#pragma once

#include <cstdint>

#include "machine/screen.h"
#include "program/status_line_table.h"

namespace qel {

struct ShownStatus {
  bool known = false;  // written all at once, and watched on the screen since
  StatusValues values;
  // When the screen last found the rectangles of the status lines and of the panel's fixed parts
  // untouched (Screen::AllUntouched).
  uint64_t untouched_at = io::Screen::kNever;
  uint64_t fixed_parts_untouched_at = io::Screen::kNever;
};

}  // namespace qel
