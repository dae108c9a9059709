// The page's key presses give the same keys as the window's: each case is one key as the browser
// reports it and as SDL does, with what both must deliver.
#include "backends/web/page_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/window/key_translation.h"
#include "session/key_script.h"
#include "session/program_actions.h"

namespace qel::io {
namespace {

struct KeyCase {
  const char* what;
  PageKeyEvent page;
  SDL_Keycode sdl_key;       // the window's key press, or SDLK_UNKNOWN for typed text alone
  uint16_t sdl_modifiers;
  const char* sdl_text;      // the window's text event, when the key types one
  std::optional<KeyText> expected;
};

// An extended code is a different key from the character with the same number: Ext(72) is the Up
// arrow, Chr(72) is the letter H.
KeyText Ext(int scan) { return KeyText::Extended(uint8_t(scan)); }
KeyText Chr(int code) { return KeyText::Char(uint8_t(code)); }

// What the window delivers: the key press, or else the typed text it brings.
std::optional<KeyText> WindowKey(const KeyCase& c) {
  // The key press comes first. Ctrl+A brings the text "a" as well, but must give 1, which only the
  // key press can deliver since the next line drops text typed with Ctrl.
  if (auto key = TranslateKeyDown(c.sdl_key, c.sdl_modifiers)) return key;
  // Only the left Alt blocks text. AltGr arrives as KMOD_RALT and must still type, as in the case
  // where it gives @.
  if (!c.sdl_text || (c.sdl_modifiers & (KMOD_CTRL | KMOD_LALT))) return std::nullopt;
  const std::string cp437 = Utf8ToCp437(c.sdl_text);
  // The size is counted after conversion: "ä" is two bytes in UTF-8 but the single byte 132 in
  // code page 437. "€" has no place in that page, so it gives no key.
  if (cp437.size() != 1) return std::nullopt;
  return Chr(static_cast<unsigned char>(cp437[0]));
}

TEST(PageKeys, GiveTheWindowsKeys) {
  const PageKeyEvent ctrl{.ctrl = true}, shift{.shift = true}, alt{.alt = true};
  // Takes the event by value, so ctrl, shift and alt stay unchanged for the cases that reuse them.
  auto with = [](PageKeyEvent e, const char* key, const char* code) {
    e.key = key;
    e.code = code;
    return e;
  };
  // The cases pin down which of the browser's two names decides. Typed characters go by key, so
  // Shift with Digit2 gives @ on a layout that puts it there. The keypad also needs code: "8" from
  // Numpad8 types 8, but with Ctrl it becomes the same 141 as Ctrl+Up, with Num Lock on.
  const std::vector<KeyCase> cases = {
      {"F1", with({}, "F1", "F1"), SDLK_F1, 0, nullptr, Ext(59)},
      {"F10", with({}, "F10", "F10"), SDLK_F10, 0, nullptr, Ext(68)},
      {"Shift+F3", with(shift, "F3", "F3"), SDLK_F3, KMOD_LSHIFT, nullptr, Ext(86)},
      {"Ctrl+F1", with(ctrl, "F1", "F1"), SDLK_F1, KMOD_LCTRL, nullptr, Ext(94)},
      {"Alt+F10", with(alt, "F10", "F10"), SDLK_F10, KMOD_LALT, nullptr, Ext(113)},
      {"F12 is the panel key", with({}, "F12", "F12"), SDLK_F12, 0, nullptr, Chr(178)},
      {"F11 is the browser's", with({}, "F11", "F11"), SDLK_F11, 0, nullptr, std::nullopt},
      {"Esc", with({}, "Escape", "Escape"), SDLK_ESCAPE, 0, nullptr, Chr(27)},
      {"Enter", with({}, "Enter", "Enter"), SDLK_RETURN, 0, nullptr, Chr(13)},
      {"keypad Enter", with({}, "Enter", "NumpadEnter"), SDLK_KP_ENTER, 0, nullptr, Chr(13)},
      {"Backspace", with({}, "Backspace", "Backspace"), SDLK_BACKSPACE, 0, nullptr, Chr(8)},
      {"Tab", with({}, "Tab", "Tab"), SDLK_TAB, 0, nullptr, Chr(9)},
      {"Up", with({}, "ArrowUp", "ArrowUp"), SDLK_UP, 0, nullptr, Ext(72)},
      {"Ctrl+Up", with(ctrl, "ArrowUp", "ArrowUp"), SDLK_UP, KMOD_LCTRL, nullptr, Ext(141)},
      {"PgDn", with({}, "PageDown", "PageDown"), SDLK_PAGEDOWN, 0, nullptr, Ext(81)},
      {"Ctrl+PgUp", with(ctrl, "PageUp", "PageUp"), SDLK_PAGEUP, KMOD_LCTRL, nullptr, Ext(132)},
      {"Ins", with({}, "Insert", "Insert"), SDLK_INSERT, 0, nullptr, Ext(82)},
      {"Ctrl+Del", with(ctrl, "Delete", "Delete"), SDLK_DELETE, KMOD_LCTRL, nullptr, Ext(147)},
      {"Alt+Home gives nothing", with(alt, "Home", "Home"), SDLK_HOME, KMOD_LALT, nullptr,
       std::nullopt},
      {"keypad 8 without Num Lock", with({}, "ArrowUp", "Numpad8"), SDLK_KP_8, 0, nullptr, Ext(72)},
      {"keypad 8 with Num Lock types 8", with({}, "8", "Numpad8"), SDLK_KP_8, KMOD_NUM, "8",
       Chr('8')},
      {"Ctrl+keypad 8 with Num Lock", with(ctrl, "8", "Numpad8"), SDLK_KP_8,
       KMOD_LCTRL | KMOD_NUM, nullptr, Ext(141)},
      {"Ctrl+keypad 5", with(ctrl, "Clear", "Numpad5"), SDLK_KP_5, KMOD_LCTRL, nullptr, Ext(143)},
      {"keypad 5 without Num Lock gives nothing", with({}, "Clear", "Numpad5"), SDLK_KP_5, 0,
       nullptr, std::nullopt},
      {"Ctrl+5 on the top row", with(ctrl, "5", "Digit5"), SDLK_5, KMOD_LCTRL, nullptr, Ext(143)},
      {"Ctrl+A", with(ctrl, "a", "KeyA"), SDLK_a, KMOD_LCTRL, "a", Chr(1)},
      {"Ctrl+Z", with(ctrl, "z", "KeyZ"), SDLK_z, KMOD_LCTRL, "z", Chr(26)},
      {"M", with(shift, "M", "KeyM"), SDLK_m, KMOD_LSHIFT, "M", Chr('M')},
      {"@ by what was typed", with(shift, "@", "Digit2"), SDLK_2, KMOD_LSHIFT, "@", Chr('@')},
      {"space", with({}, " ", "Space"), SDLK_SPACE, 0, " ", Chr(' ')},
      {"a character of code page 437", with({}, "ä", "Quote"), SDLK_UNKNOWN, 0, "ä", Chr(132)},
      {"a character the code page lacks", with({}, "€", "KeyE"), SDLK_UNKNOWN, 0, "€",
       std::nullopt},
      {"the left Alt types nothing", with(alt, "m", "KeyM"), SDLK_m, KMOD_LALT, "m", std::nullopt},
      {"AltGr types", with({.alt = true, .alt_graph = true}, "@", "KeyQ"), SDLK_q, KMOD_RALT, "@",
       Chr('@')},
      {"a dead key gives nothing", with({}, "Dead", "BracketLeft"), SDLK_UNKNOWN, 0, nullptr,
       std::nullopt},
      {"Shift alone", with(shift, "Shift", "ShiftLeft"), SDLK_LSHIFT, KMOD_LSHIFT, nullptr,
       std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslatePageKey(c.page), c.expected);
    EXPECT_EQ(WindowKey(c), c.expected);
  }
}

TEST(PageKeys, CaptureKeysNeverReachTheProgram) {
  struct CaptureCase {
    PageKeyEvent page;
    PageCapture capture;
  };
  // Modifiers have to match exactly: Ctrl+F7 is a capture key, but Ctrl+Alt+F7 is not. F12 works
  // the other way round, being one with Alt alone and none when Ctrl is added.
  const std::vector<CaptureCase> cases = {
      {{.key = "F5", .code = "F5", .ctrl = true}, PageCapture::kScreenshot},
      {{.key = "F7", .code = "F7", .ctrl = true}, PageCapture::kJournal},
      {{.key = "F9", .code = "F9", .ctrl = true}, PageCapture::kMute},
      {{.key = "F6", .code = "F6", .ctrl = true}, PageCapture::kWindowOnly},
      {{.key = "Share", .code = "", .ctrl = true}, PageCapture::kShare},
      {{.key = "F5", .code = "F5"}, PageCapture::kNone},  // the fifth generator
      {{.key = "F7", .code = "F7", .ctrl = true, .alt = true}, PageCapture::kNone},
      {{.key = "F12", .code = "F12", .alt = true}, PageCapture::kMidiLearn},
      {{.key = "F12", .code = "F12"}, PageCapture::kNone},  // the panel key
      {{.key = "F12", .code = "F12", .ctrl = true, .alt = true}, PageCapture::kNone},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(std::string(c.page.key));
    EXPECT_EQ(PageCaptureOf(c.page), c.capture);
  }
}

// Every key the pad offers is pressed as the browser would report it, and that press gives the
// program the key (a letter as its small one, which the program takes as the capital).
TEST(PageKeys, EveryKeyOfThePadPressesItsKey) {
  int pressed = 0;
  // Taken by reference, since the check below compares the address of the row found with this one;
  // a copy would never match.
  for (const ActionKey& row : kActionKeys) {
    if (row.label.empty()) continue;
    for (int i = 0; i < row.keys.size(); ++i, ++pressed) {
      const KeyText key = row.keys.at(i);
      SCOPED_TRACE(KeyToken(key));
      const std::optional<PadPress> press = PadPressFor(key);
      ASSERT_TRUE(press.has_value());
      // The press is sent without modifiers, so a key of the pad has to be reachable by key and
      // code alone.
      const std::optional<KeyText> got = TranslatePageKey({.key = press->key, .code = press->code});
      ASSERT_TRUE(got.has_value());
      const std::optional<KeyAction> action = FindKeyAction(*got);
      ASSERT_TRUE(action.has_value());
      // The round trip ends where it began: the small letter the press gives must find the same
      // row as the capital in the table.
      EXPECT_EQ(action->row, &row);
      // A capital comes back small: 'M' is 77 and 77 - 65 + 97 is 109, 'm'. Extended keys are left
      // out because their codes overlap the capitals; the Up arrow's 72 would otherwise turn into
      // 'h'.
      EXPECT_EQ(*got, key.code() >= 'A' && key.code() <= 'Z' && !key.is_extended()
                          ? Chr(key.code() - 'A' + 'a')
                          : key);
    }
  }
  // Shows that the loops did not pass by visiting nothing. The number has to follow when a
  // labelled row gains or loses a key.
  EXPECT_EQ(pressed, 46);
  // How the pad shows them.
  const std::vector<std::pair<KeyText, std::string>> shown = {
      {Chr(' '), "Space"}, {Chr('m'), "M"},   {Chr(27), "Esc"}, {Chr(178), "F12"},
      {Ext(72), "\u2191"}, {Ext(73), "PgUp"}, {Ext(59), "F1"},  {Chr('@'), "@"}};
  // A letter is shown as its capital even when asked for as the small one, as 'm' is here.
  for (const auto& [key, name] : shown) EXPECT_EQ(PadPressFor(key)->shown, name) << name;
  EXPECT_EQ(PadPressFor(Chr(' '))->code, "Space");
  // 86 is the code the table above gives for Shift+F3. A PadPress is turned into an event from its
  // key and code only, which could not tell it from plain F3.
  EXPECT_FALSE(PadPressFor(Ext(86)).has_value()) << "Shift+F3 takes a modifier";
}

}  // namespace
}  // namespace qel::io
