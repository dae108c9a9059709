// A key as the non-waiting keyboard read delivers it: empty, one code page 437 character, or
// code 0 followed by a scan code; or a setting no keyboard gives (a tempo a followed clock sets),
// which takes the keys' path to the program and its journal. A small value type, so the per-pass
// read costs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::io {

class KeyText {
 public:
  constexpr KeyText() = default;
  static constexpr KeyText Char(uint8_t code) { return KeyText(1, code, 0); }
  static constexpr KeyText Extended(uint8_t scan_code) { return KeyText(2, 0, scan_code); }
  // what: which setting (key_names.h names them); value: what it is set to.
  static constexpr KeyText Setting(uint8_t what, uint8_t value) { return KeyText(3, what, value); }

  constexpr bool empty() const { return size_ == 0; }
  constexpr int size() const { return size_; }
  constexpr uint8_t operator[](int i) const { return bytes_[i]; }
  constexpr bool is_extended() const { return size_ == 2; }
  constexpr bool is_setting() const { return size_ == 3; }
  constexpr uint8_t setting() const { return bytes_[0]; }
  // The character, the scan code, or the setting's value.
  constexpr uint8_t code() const { return size_ >= 2 ? bytes_[1] : bytes_[0]; }
  // The bytes a PC's keyboard read gives; a setting has none.
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes_), size_ < 3 ? size_ : 0u};
  }
  constexpr bool operator==(const KeyText&) const = default;

 private:
  constexpr KeyText(uint8_t size, uint8_t b0, uint8_t b1) : size_(size), bytes_{b0, b1} {}
  uint8_t size_ = 0;
  uint8_t bytes_[2] = {0, 0};
};

inline constexpr KeyText kEscKey = KeyText::Char(27);

}  // namespace qel::io
