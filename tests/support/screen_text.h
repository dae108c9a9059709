// Reading the text grid of an emulated screen in tests.
#pragma once

#include <string>

#include "platform/screen.h"

namespace qel::test {

// The code page 437 text of length cells from (row, column), both from 1; cells never written
// read as `unwritten`.
inline std::string Cells(const platform::Screen& screen, int row, int column, int length,
                         char unwritten = '~') {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    const int code = screen.CellCode(row, c);
    text += code < 0 ? unwritten : static_cast<char>(code);
  }
  return text;
}

// The same without the blanks at its end.
inline std::string TrimmedCells(const platform::Screen& screen, int row, int column, int length) {
  std::string text = Cells(screen, row, column, length, ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace qel::test
