// Reading pixels in tests: the page of an emulated screen that drawing goes to.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace qel::test {

inline std::vector<uint8_t> Page(const io::Screen& s) {
  return {s.drawing_pixels(), s.drawing_pixels() + io::Screen::kWidth * s.height()};
}

}  // namespace qel::test
