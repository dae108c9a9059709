// A caption being built, held in place (no heap: a drawing starts with one). Built in one
// expression, CaptionText("head") + NumberText(a) + "; b =" + ..., or with +=; what would go past
// its capacity is dropped (the longest caption, Chebyshchev's, stays well below it).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace qel {

class CaptionText {
 public:
  static constexpr std::size_t kCapacity = 1024;

  explicit CaptionText(std::string_view text = {}) { *this += text; }
  CaptionText& operator+=(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    text.copy(chars_.data() + size_, n);
    size_ += n;
    return *this;
  }
  // For the one expression that builds a caption: the same object, grown.
  friend CaptionText&& operator+(CaptionText&& caption, std::string_view text) {
    caption += text;
    return std::move(caption);
  }

  std::string_view view() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: stored as any text is
  std::string str() const { return std::string(view()); }
  bool operator==(std::string_view text) const { return view() == text; }
  friend std::ostream& operator<<(std::ostream& out, const CaptionText& c) { return out << c.view(); }

 private:
  std::array<char, kCapacity> chars_;
  std::size_t size_ = 0;
};

}  // namespace qel
