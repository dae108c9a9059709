// Formats chosen by a file name's ending (.wav, .mkv): a table's row found by the ending in any
// case, and the endings listed for a message. A row is any struct with an `ending` field.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace qel::io {

inline bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// The row whose ending the path has, or nullptr.
template <class Row, size_t N>
const Row* FindByEnding(const std::array<Row, N>& table, std::string_view path) {
  for (const Row& row : table)
    if (EndsWithIgnoringCase(path, row.ending)) return &row;
  return nullptr;
}

// ".mp4, .webm or .mkv"
template <class Row, size_t N>
std::string EndingsText(const std::array<Row, N>& table) {
  std::string text;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) text += i + 1 == N ? " or " : ", ";
    text += table[i].ending;
  }
  return text;
}

}  // namespace qel::io
