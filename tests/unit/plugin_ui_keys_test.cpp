// The plugin UI's key presses and typed characters give the same keys as the window's: each case
// is one key as the plugin framework reports it and as SDL does, with what both must deliver.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/plugin/ui_keys.h"
#include "backends/window/key_translation.h"

namespace qel::io {
namespace {

struct KeyCase {
  const char* what;
  uint32_t ui_key;        // the framework's key press, or 0 for a typed character alone
  char32_t ui_character;  // the character it types, or 0
  UiModifiers modifiers;
  SDL_Keycode sdl_key;   // the window's key press, or SDLK_UNKNOWN for typed text alone
  const char* sdl_text;  // the window's text event, when the key types one
  std::optional<KeyText> expected;
};

KeyText Ext(int scan) { return KeyText::Extended(uint8_t(scan)); }
KeyText Chr(int code) { return KeyText::Char(uint8_t(code)); }

uint16_t SdlModifiers(UiModifiers m) {
  return uint16_t((m.shift ? KMOD_LSHIFT : 0) | (m.ctrl ? KMOD_LCTRL : 0) |
                  (m.alt ? KMOD_LALT : 0));
}

// What the window delivers: the key press, or else the typed text it brings.
std::optional<KeyText> WindowKey(const KeyCase& c) {
  if (auto key = TranslateKeyDown(c.sdl_key, SdlModifiers(c.modifiers))) return key;
  if (!c.sdl_text || c.modifiers.ctrl || c.modifiers.alt) return std::nullopt;
  const std::string cp437 = Utf8ToCp437(c.sdl_text);
  if (cp437.size() != 1) return std::nullopt;
  return Chr(static_cast<unsigned char>(cp437[0]));
}

// What the UI delivers: the key press, or else the character it types.
std::optional<KeyText> UiKey(const KeyCase& c) {
  if (c.ui_key != 0)
    if (auto key = TranslateUiKeyDown(c.ui_key, c.modifiers)) return key;
  if (c.ui_character == 0) return std::nullopt;
  return TranslateUiCharacter(c.ui_character, c.modifiers);
}

TEST(PluginUiKeys, GiveTheWindowsKeys) {
  const UiModifiers none, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};
  const std::vector<KeyCase> cases = {
      {"F1", kUiF1, 0, none, SDLK_F1, nullptr, Ext(59)},
      {"F3", kUiF1 + 2, 0, none, SDLK_F3, nullptr, Ext(61)},
      {"F10", kUiF1 + 9, 0, none, SDLK_F10, nullptr, Ext(68)},
      {"Shift+F3", kUiF1 + 2, 0, shift, SDLK_F3, nullptr, Ext(86)},
      {"Ctrl+F1", kUiF1, 0, ctrl, SDLK_F1, nullptr, Ext(94)},
      {"Alt+F10", kUiF1 + 9, 0, alt, SDLK_F10, nullptr, Ext(113)},
      {"F12 is the panel key", kUiF12, 0, none, SDLK_F12, nullptr, Chr(178)},
      {"Esc", kUiEscape, 0, none, SDLK_ESCAPE, nullptr, Chr(27)},
      {"Enter", kUiEnter, 0, none, SDLK_RETURN, nullptr, Chr(13)},
      {"Backspace", kUiBackspace, 0, none, SDLK_BACKSPACE, nullptr, Chr(8)},
      {"Tab", kUiTab, 0, none, SDLK_TAB, nullptr, Chr(9)},
      {"Up", kUiUp, 0, none, SDLK_UP, nullptr, Ext(72)},
      {"Ctrl+Down", kUiDown, 0, ctrl, SDLK_DOWN, nullptr, Ext(145)},
      {"Left", kUiLeft, 0, none, SDLK_LEFT, nullptr, Ext(75)},
      {"Ctrl+Right", kUiRight, 0, ctrl, SDLK_RIGHT, nullptr, Ext(116)},
      {"Home", kUiHome, 0, none, SDLK_HOME, nullptr, Ext(71)},
      {"Ctrl+End", kUiEnd, 0, ctrl, SDLK_END, nullptr, Ext(117)},
      {"PgUp", kUiPageUp, 0, none, SDLK_PAGEUP, nullptr, Ext(73)},
      {"Ctrl+PgDn", kUiPageDown, 0, ctrl, SDLK_PAGEDOWN, nullptr, Ext(118)},
      {"Insert", kUiInsert, 0, none, SDLK_INSERT, nullptr, Ext(82)},
      {"Ctrl+Delete", kUiDelete, 0, ctrl, SDLK_DELETE, nullptr, Ext(147)},
      {"Alt+Up gives nothing", kUiUp, 0, alt, SDLK_UP, nullptr, std::nullopt},
      {"Ctrl+A", 'a', 'a', ctrl, SDLK_a, "a", Chr(1)},
      {"Ctrl+Shift+Z", 'Z', 'Z', {.shift = true, .ctrl = true}, SDLK_z, "Z", Chr(26)},
      {"Ctrl+5", '5', '5', ctrl, SDLK_5, "5", Ext(143)},
      {"a letter", 'q', 'q', none, SDLK_q, "q", Chr('q')},
      {"a capital", 'q', 'Q', shift, SDLK_q, "Q", Chr('Q')},
      {"a space", ' ', ' ', none, SDLK_SPACE, " ", Chr(' ')},
      {"Alt with a letter types nothing", 'q', 'q', alt, SDLK_q, "q", std::nullopt},
      {"a code page character", 0, U'\u00e9', none, SDLK_UNKNOWN, "\u00e9", Chr(130)},
      {"a block", 0, U'\u2593', none, SDLK_UNKNOWN, "\u2593", Chr(178)},
      {"one the code page lacks", 0, U'\u20ac', none, SDLK_UNKNOWN, "\u20ac", std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowKey(c), c.expected) << "the window";
    EXPECT_EQ(UiKey(c), c.expected) << "the plugin's UI";
  }
}

}  // namespace
}  // namespace qel::io
