// What the panel's status lines showed when the panel last wrote them all: the values they were
// made from. A panel drawn again with the same values over a screen untouched there since would
// change no cell, so it leaves them as they are (ui/status_lines.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace qel {

struct StatusValues {
  std::array<int16_t, 8> numbers{};  // Offset, ImproviseOn, Sym, Tempo, Scale, CF, XOn, YOn
  // StyleText, MeterText, TextureText, GeneratorName, and a byte to spare that leaves no padding,
  // so that the whole is compared in a few words (compared before every drawing).
  std::array<char, 7 + 6 + 3 + 11 + 1> texts{};
  bool operator==(const StatusValues& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<StatusValues>);

struct ShownStatus {
  bool known = false;  // written all at once, and watched on the screen since
  StatusValues values;
  std::string scale_name;
  // When the screen last found the rectangles of the status lines and of the panel's fixed parts
  // untouched (Screen::AllUntouched; ~0 for never).
  uint64_t untouched_at = ~uint64_t{0};
  uint64_t fixed_parts_untouched_at = ~uint64_t{0};
};

}  // namespace qel
