/*
 * Translates UI keyboard events into key texts in two independent, stateless steps. A key press is
 * looked up among the fixed characters, then the function keys, the navigation keys and the Ctrl
 * combinations; the first match decides. Plain text gets nothing there and is left to the
 * character translation, which turns down anything typed with Ctrl or Alt, so that one stroke does
 * not give two keys.
 */
#include "backends/plugin/ui_keys.h"

#include <array>

#include "machine/cp437_table.h"
#include "machine/key_names.h"

namespace qel::io {
namespace {

// Navigation keys: the scan code alone and with Ctrl.
struct NavigationKey {
  uint32_t key;
  uint8_t plain;
  uint8_t with_ctrl;
};
constexpr auto kNavigationKeys = std::to_array<NavigationKey>({
    {kUiHome, ScanCode("Home"), ScanCode("Ctrl+Home")},
    {kUiUp, ScanCode("Up"), ScanCode("Ctrl+Up")},
    {kUiPageUp, ScanCode("PgUp"), ScanCode("Ctrl+PgUp")},
    {kUiLeft, ScanCode("Left"), ScanCode("Ctrl+Left")},
    {kUiRight, ScanCode("Right"), ScanCode("Ctrl+Right")},
    {kUiEnd, ScanCode("End"), ScanCode("Ctrl+End")},
    {kUiDown, ScanCode("Down"), ScanCode("Ctrl+Down")},
    {kUiPageDown, ScanCode("PgDn"), ScanCode("Ctrl+PgDn")},
    {kUiInsert, kInsScanCode, ScanCode("Ctrl+Ins")},
    {kUiDelete, kDelScanCode, ScanCode("Ctrl+Del")},
});

// Keys that give one character whatever the modifiers.
struct CharacterKey {
  uint32_t key;
  uint8_t code;
};
constexpr auto kCharacterKeys = std::to_array<CharacterKey>({
    {kUiEscape, CharCode("Esc")},
    {kUiEnter, CharCode("Enter")},
    {kUiBackspace, '\b'},
    {kUiTab, '\t'},
    {kUiF12, kPanelKeyCode},
});

}  // namespace

std::optional<KeyText> TranslateUiKeyDown(uint32_t key, UiModifiers modifiers) {
  for (const CharacterKey& c : kCharacterKeys)
    if (c.key == key) return KeyText::Char(c.code);
  // F1 to F10 only: F12 was matched in the table above, and F11 falls through to nothing.
  if (key >= kUiF1 && key < kUiF1 + 10) {
    // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift.
    const uint8_t base = modifiers.alt     ? kAltF1ScanCode
                         : modifiers.ctrl  ? kCtrlF1ScanCode
                         : modifiers.shift ? ScanCode("Shift+F1")
                                           : ScanCode("F1");
    // The ten scan codes of each set are consecutive, so F3 is its base plus 2.
    return KeyText::Extended(uint8_t(base + (key - kUiF1)));
  }
  for (const NavigationKey& n : kNavigationKeys) {
    if (n.key != key) continue;
    if (modifiers.alt) return std::nullopt;
    return KeyText::Extended(modifiers.ctrl ? n.with_ctrl : n.plain);
  }
  if (modifiers.ctrl && !modifiers.alt) {
    // Ctrl with a letter: the control code, as on a PC (Ctrl+A is 1).
    if (key >= 'a' && key <= 'z') return KeyText::Char(uint8_t(key - 'a' + 1));
    // Either case gives the same code: 'c' and 'C' are both 3.
    if (key >= 'A' && key <= 'Z') return KeyText::Char(uint8_t(key - 'A' + 1));
    if (key == '5') return KeyText::Extended(ScanCode("Ctrl+5"));
  }
  return std::nullopt;
}

std::optional<KeyText> TranslateUiCharacter(char32_t character, UiModifiers modifiers) {
  if (modifiers.ctrl || modifiers.alt) return std::nullopt;
  if (character >= 0x20 && character < 0x7F) return KeyText::Char(uint8_t(character));
  // What is left below 0x80 is control characters and 0x7F.
  if (character < 0x80) return std::nullopt;
  // Only the upper half needs a search, as ASCII was returned above; é (U+00E9) is found at 130.
  for (int code = 128; code < 256; ++code)
    if (kCp437ToUnicode[code] == character) return KeyText::Char(uint8_t(code));
  return std::nullopt;
}

}  // namespace qel::io
