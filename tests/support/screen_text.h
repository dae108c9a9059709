// Reading text in tests: the text grid of an emulated screen, and text dumps of a run.
#pragma once

#include <string>
#include <vector>

#include "machine/screen.h"

namespace qel::test {

// The code page 437 text of length cells from (row, column), both from 1; cells never written
// read as `unwritten`.
inline std::string Cells(const io::Screen& screen, int row, int column, int length,
                         char unwritten = '~') {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    const int code = screen.CellCode(row, c);
    text += code < 0 ? unwritten : static_cast<char>(code);
  }
  return text;
}

// The same without the blanks at its end.
inline std::string TrimmedCells(const io::Screen& screen, int row, int column, int length) {
  std::string text = Cells(screen, row, column, length, ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows of a text dump as code points (the dump is UTF-8), so columns count characters.
inline std::vector<std::u32string> DumpRows(const std::string& utf8) {
  std::vector<std::u32string> rows(1);
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = utf8[i];
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += length;
    if (c == U'\n')
      rows.emplace_back();
    else
      rows.back().push_back(c);
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The text of a dump at a row and column (from 1), as ASCII ('?' for other characters); blanks
// beyond the row's end.
inline std::string DumpText(const std::vector<std::u32string>& rows, int row, int column,
                            size_t length) {
  std::string text;
  for (size_t k = 0; k < length; ++k) {
    const size_t index = size_t(column - 1) + k;
    const char32_t c =
        size_t(row - 1) < rows.size() && index < rows[row - 1].size() ? rows[row - 1][index] : U' ';
    text.push_back(c < 0x80 ? char(c) : '?');
  }
  return text;
}
inline std::string DumpText(const std::string& utf8, int row, int column, size_t length) {
  return DumpText(DumpRows(utf8), row, column, length);
}

}  // namespace qel::test
