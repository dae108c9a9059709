// A text field of exactly N characters: a shorter value is padded with blanks, a longer one cut.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

template <std::size_t N>
class FixedText {
 public:
  FixedText() { chars_.fill(' '); }
  FixedText(std::string_view s) { *this = s; }  // NOLINT: assignment-like by design
  FixedText& operator=(std::string_view s) {
    chars_.fill(' ');
    s.copy(chars_.data(), N);
    return *this;
  }
  std::string_view view() const { return {chars_.data(), N}; }
  std::string str() const { return std::string(view()); }
  bool operator==(std::string_view s) const { return view() == s; }
  bool operator==(const FixedText& other) const { return view() == other.view(); }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<char, N> chars_;
};

}  // namespace qel
