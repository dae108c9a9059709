// The caption field: 255 characters, padded or cut as any fixed text, whose value can be given as
// the way to make it. Made only when first read: a drawing that ends within a few steps (KAM
// Torus starts thousands a second) need not work out a caption that only a recording reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "program/caption_text.h"
#include "program/fixed_text.h"

namespace qel {

class CaptionField {
 public:
  static constexpr std::size_t kLength = 255;

  CaptionField() = default;
  CaptionField(std::string_view s) : text_(s) {}  // NOLINT: assignment-like by design
  CaptionField& operator=(std::string_view s) {
    make_ = nullptr;
    text_ = s;
    return *this;
  }
  // From now on the field holds what `make` returns; `make` must keep nothing it refers to.
  void Defer(std::function<CaptionText()> make) { make_ = std::move(make); }

  std::string_view view() const {
    if (make_) text_ = std::exchange(make_, nullptr)().view();
    return text_.view();
  }
  std::string str() const { return std::string(view()); }
  bool operator==(std::string_view s) const { return view() == s; }
  static constexpr std::size_t size() { return kLength; }

 private:
  mutable FixedText<kLength> text_;
  mutable std::function<CaptionText()> make_;
};

}  // namespace qel
