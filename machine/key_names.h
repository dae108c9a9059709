// Every key by name, with what the keyboard read delivers for it: the code of a character key,
// the scan code of an extended key. The key script names keys by this table; the window's key
// translation and the key handler take their codes from it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/key_text.h"

namespace qel::io {

struct NamedKey {
  std::string_view name;
  KeyText key;
};

inline constexpr std::array<NamedKey, 42> kNamedKeys = {{
    {"Space", KeyText::Char(32)},
    {"Enter", KeyText::Char(13)},
    {"Esc", KeyText::Char(27)},
    {"Up", KeyText::Extended(72)},
    {"Down", KeyText::Extended(80)},
    {"Left", KeyText::Extended(75)},
    {"Right", KeyText::Extended(77)},
    {"Home", KeyText::Extended(71)},
    {"End", KeyText::Extended(79)},
    {"PgUp", KeyText::Extended(73)},
    {"PgDn", KeyText::Extended(81)},
    {"F1", KeyText::Extended(59)},
    {"F2", KeyText::Extended(60)},
    {"F3", KeyText::Extended(61)},
    {"F4", KeyText::Extended(62)},
    {"F5", KeyText::Extended(63)},
    {"F6", KeyText::Extended(64)},
    {"F7", KeyText::Extended(65)},
    {"F8", KeyText::Extended(66)},
    {"F9", KeyText::Extended(67)},
    {"F10", KeyText::Extended(68)},
    {"Shift+F1", KeyText::Extended(84)},
    {"Shift+F2", KeyText::Extended(85)},
    {"Shift+F3", KeyText::Extended(86)},
    {"Shift+F4", KeyText::Extended(87)},
    {"Shift+F5", KeyText::Extended(88)},
    {"Shift+F6", KeyText::Extended(89)},
    {"Shift+F7", KeyText::Extended(90)},
    {"Shift+F8", KeyText::Extended(91)},
    {"Shift+F9", KeyText::Extended(92)},
    {"Shift+F10", KeyText::Extended(93)},
    {"Ctrl+Up", KeyText::Extended(141)},
    {"Ctrl+Down", KeyText::Extended(145)},
    {"Ctrl+PgUp", KeyText::Extended(132)},
    {"Ctrl+PgDn", KeyText::Extended(118)},
    {"Ctrl+Home", KeyText::Extended(119)},
    {"Ctrl+End", KeyText::Extended(117)},
    {"Ctrl+Left", KeyText::Extended(115)},
    {"Ctrl+Right", KeyText::Extended(116)},
    {"Ctrl+Ins", KeyText::Extended(146)},
    {"Ctrl+Del", KeyText::Extended(147)},
    {"Ctrl+5", KeyText::Extended(143)},
}};

// The settings a key may carry (KeyText::Setting), as the key script names them with their value:
// "tempo:150".
struct NamedSetting {
  std::string_view name;
  uint8_t what;
};
inline constexpr std::array<NamedSetting, 1> kNamedSettings = {{{"tempo", 0}}};

// The key of that name in the table; a name that is not there does not compile.
consteval KeyText NamedKeyText(std::string_view name) {
  for (const NamedKey& named : kNamedKeys)
    if (named.name == name) return named.key;
  throw "no key of that name";
}
consteval uint8_t ScanCode(std::string_view name) {
  const KeyText key = NamedKeyText(name);
  if (!key.is_extended()) throw "not an extended key";
  return key.code();
}
consteval uint8_t CharCode(std::string_view name) {
  const KeyText key = NamedKeyText(name);
  if (key.is_extended()) throw "not a character key";
  return key.code();
}

// Keys the window delivers that no script names (ext:N and code:N reach them).
inline constexpr uint8_t kInsScanCode = 82, kDelScanCode = 83;
inline constexpr uint8_t kCtrlF1ScanCode = 94, kAltF1ScanCode = 104;  // F1..F10 in a row
inline constexpr uint8_t kPanelKeyCode = 178;  // hides and shows the panel; F12 in the window

}  // namespace qel::io
