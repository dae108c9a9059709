/*
 * Checks how SDL key and text events become the key codes of a PC. TranslateKeyDown judges a
 * single press by key and modifiers, and gives nothing for printing keys, whose characters arrive
 * as UTF-8 text and are turned into code page 437. KeyTranslator joins the two and remembers
 * earlier events, which it needs for Alt codes and for dropping text that belongs to a shortcut.
 * Feed therefore runs a whole sequence, in order, through one translator.
 */
#include "backends/window/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::io {
namespace {

struct KeyCase {
  const char* what;
  SDL_Keycode key;
  uint16_t modifiers;
  std::optional<KeyText> expected;
};

KeyText Ext(int scan) { return KeyText::Extended(uint8_t(scan)); }
KeyText Chr(int code) { return KeyText::Char(uint8_t(code)); }

TEST(KeyTranslation, KeyPressesGiveThePcKeys) {
  // The function keys come in blocks of ten: 59 to 68 plain, 84 to 93 with Shift, from 94 with
  // Ctrl and up to 113 with Alt. Ctrl with a letter gives its place in the alphabet, so Ctrl+M is
  // 13, the same as Enter. Keypad digits are navigation keys with Num Lock off and wait for their
  // text with it on, unless Ctrl is held: then keypad 9 is Ctrl+PgUp, 132.
  const std::vector<KeyCase> cases = {
      {"Home", SDLK_HOME, 0, Ext(71)},
      {"End", SDLK_END, 0, Ext(79)},
      {"Right", SDLK_RIGHT, 0, Ext(77)},
      {"Left", SDLK_LEFT, 0, Ext(75)},
      {"Up", SDLK_UP, 0, Ext(72)},
      {"PgUp", SDLK_PAGEUP, 0, Ext(73)},
      {"Down", SDLK_DOWN, 0, Ext(80)},
      {"PgDn", SDLK_PAGEDOWN, 0, Ext(81)},
      {"Ins", SDLK_INSERT, 0, Ext(82)},
      {"Del", SDLK_DELETE, 0, Ext(83)},
      {"Shift+Up is Up", SDLK_UP, KMOD_LSHIFT, Ext(72)},
      {"Up with Num Lock", SDLK_UP, KMOD_NUM, Ext(72)},
      {"F1", SDLK_F1, 0, Ext(59)},
      {"F2", SDLK_F2, 0, Ext(60)},
      {"F10", SDLK_F10, 0, Ext(68)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Ext(84)},
      {"Shift+F10", SDLK_F10, KMOD_RSHIFT, Ext(93)},
      {"Ctrl+F1", SDLK_F1, KMOD_LCTRL, Ext(94)},
      {"Alt+F10", SDLK_F10, KMOD_LALT, Ext(113)},
      {"Ctrl+Up", SDLK_UP, KMOD_LCTRL, Ext(141)},
      {"Ctrl+Down", SDLK_DOWN, KMOD_RCTRL, Ext(145)},
      {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_LCTRL, Ext(132)},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, Ext(118)},
      {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, Ext(119)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, Ext(117)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, Ext(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_LCTRL, Ext(116)},
      {"Ctrl+Ins", SDLK_INSERT, KMOD_LCTRL, Ext(146)},
      {"Ctrl+Del", SDLK_DELETE, KMOD_LCTRL, Ext(147)},
      {"Ctrl+keypad 5", SDLK_KP_5, KMOD_LCTRL, Ext(143)},
      {"Ctrl+keypad 5, Num Lock on", SDLK_KP_5, KMOD_LCTRL | KMOD_NUM, Ext(143)},
      {"Ctrl+5 stands in for it", SDLK_5, KMOD_LCTRL, Ext(143)},
      {"keypad 5 alone", SDLK_KP_5, 0, std::nullopt},
      {"keypad 8, Num Lock off", SDLK_KP_8, 0, Ext(72)},
      {"keypad 7, Num Lock off", SDLK_KP_7, 0, Ext(71)},
      {"keypad 3, Num Lock off", SDLK_KP_3, 0, Ext(81)},
      {"keypad 8, Num Lock on: text", SDLK_KP_8, KMOD_NUM, std::nullopt},
      {"Ctrl+keypad 9", SDLK_KP_9, KMOD_LCTRL | KMOD_NUM, Ext(132)},
      {"Esc", SDLK_ESCAPE, 0, Chr(27)},
      {"Enter", SDLK_RETURN, 0, Chr(13)},
      {"keypad Enter", SDLK_KP_ENTER, 0, Chr(13)},
      {"Backspace", SDLK_BACKSPACE, 0, Chr(8)},
      {"Tab", SDLK_TAB, 0, Chr(9)},
      {"F12 is the panel key", SDLK_F12, 0, Chr(178)},
      {"Ctrl+C", SDLK_c, KMOD_LCTRL, Chr(3)},
      {"Ctrl+M", SDLK_m, KMOD_RCTRL, Chr(13)},
      {"a letter types text", SDLK_q, 0, std::nullopt},
      {"a digit types text", SDLK_5, 0, std::nullopt},
      {"Space types text", SDLK_SPACE, 0, std::nullopt},
      {"Alt+Up", SDLK_UP, KMOD_LALT, std::nullopt},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"F11 is the window's", SDLK_F11, 0, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    std::optional<KeyText> got = TranslateKeyDown(c.key, c.modifiers);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Either Alt and either Enter will do, but Enter alone must stay an ordinary key.
TEST(KeyTranslation, FullScreenToggles) {
  EXPECT_TRUE(IsFullScreenToggle(SDLK_F11, 0));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, 0));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_F10, 0));
}

TEST(KeyTranslation, TextBecomesCodePage437) {
  struct TextCase {
    std::string utf8;
    std::string cp437;
  };
  // Two or three UTF-8 bytes become one byte, as e2 96 93 becomes b2, which is 178. What has no
  // place in the code page is dropped and its neighbours are kept. The literal before "b" is split
  // because the hex escape would otherwise take the b as another digit.
  const std::vector<TextCase> cases = {
      {"q", "q"},
      {" ", " "},
      {"Q!@#", "Q!@#"},
      {"\xc3\xa9", "\x82"},          // e acute
      {"\xc3\x87\xc3\xbc", "\x80\x81"},  // C cedilla, u umlaut
      {"\xc2\xa3", "\x9c"},          // pound sign
      {"\xe2\x96\x93", "\xb2"},      // dark shade: the panel key
      {"\xc3\x9f", "\xe1"},          // sharp s
      {"\xe2\x82\xac", ""},          // the euro sign is not in the code page
      {"a\xe2\x82\xac" "b", "ab"},
      {"\xff", ""},                  // not UTF-8
  };
  for (const TextCase& c : cases) {
    // Both conversions must give the same result for every case, bad input included.
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
    EXPECT_EQ(Utf8ToCp437ByTable(c.utf8), c.cp437) << "by table: " << c.utf8;
  }
}

// A sequence of events, what the translator delivered over all of them.
struct Event {
  enum Kind { Down, Up, Text } kind;
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t modifiers = 0;
  std::string text;
};

// The translator is new for each call, so no held Alt or half-typed code carries over from another
// sequence. The flag at toggled is only ever raised, so the caller must start it at false.
std::vector<KeyText> Feed(const std::vector<Event>& events, bool* toggled = nullptr) {
  KeyTranslator translator;
  std::vector<KeyText> keys;
  for (const Event& e : events) {
    KeyTranslator::Result r = e.kind == Event::Down ? translator.KeyDown(e.key, e.modifiers, false)
                              : e.kind == Event::Up ? translator.KeyUp(e.key, e.modifiers)
                                                    : translator.Text(e.text);
    keys.insert(keys.end(), r.keys.begin(), r.keys.end());
    if (toggled && r.toggle_full_screen) *toggled = true;
  }
  return keys;
}

// The digits add up as they come, 1, then 17, then 178, and the code is delivered when Alt is
// released. Two of the digits have no release event, and the result does not depend on it.
TEST(KeyTranslator, AltWithKeypadDigitsTypesTheCode) {
  const uint16_t alt_num = KMOD_LALT | KMOD_NUM;
  // Num Lock on: each digit also comes as text, which must not type it.
  std::vector<KeyText> keys = Feed({
      {Event::Down, SDLK_LALT, alt_num},
      {Event::Down, SDLK_KP_1, alt_num},
      {Event::Text, SDLK_UNKNOWN, 0, "1"},
      {Event::Up, SDLK_KP_1, alt_num},
      {Event::Down, SDLK_KP_7, alt_num},
      {Event::Text, SDLK_UNKNOWN, 0, "7"},
      {Event::Down, SDLK_KP_8, alt_num},
      {Event::Text, SDLK_UNKNOWN, 0, "8"},
      {Event::Up, SDLK_LALT, KMOD_NUM},
  });
  EXPECT_EQ(keys, std::vector<KeyText>{Chr(178)});
}

// 300 - 256 leaves 44, the comma. Without Num Lock keypad 3 and 0 would be PgDn and Ins, but while
// Alt is held they count as digits.
TEST(KeyTranslator, AltCodesCountModulo256AndWorkWithoutNumLock) {
  std::vector<KeyText> keys = Feed({
      {Event::Down, SDLK_RALT, KMOD_RALT},
      {Event::Down, SDLK_KP_3, KMOD_RALT},
      {Event::Down, SDLK_KP_0, KMOD_RALT},
      {Event::Down, SDLK_KP_0, KMOD_RALT},
      {Event::Up, SDLK_RALT, 0},
  });
  EXPECT_EQ(keys, std::vector<KeyText>{Chr(300 % 256)});
}

TEST(KeyTranslator, AltAloneTypesNothing) {
  EXPECT_TRUE(Feed({{Event::Down, SDLK_LALT, KMOD_LALT}, {Event::Up, SDLK_LALT, 0}}).empty());
  // A code of 0 counts as no code, so releasing Alt gives no character 0.
  EXPECT_TRUE(Feed({{Event::Down, SDLK_LALT, KMOD_LALT},
                    {Event::Down, SDLK_KP_0, KMOD_LALT},
                    {Event::Up, SDLK_LALT, 0}})
                  .empty());
}

// The press of m gives nothing and its text gives the character, so each key arrives once and in
// the order typed.
TEST(KeyTranslator, TypedTextAndKeysInOrder) {
  std::vector<KeyText> keys = Feed({
      {Event::Down, SDLK_m, 0},
      {Event::Text, SDLK_UNKNOWN, 0, "m"},
      {Event::Down, SDLK_UP, 0},
      {Event::Down, SDLK_ESCAPE, 0},
      {Event::Down, SDLK_1, KMOD_LSHIFT},
      {Event::Text, SDLK_UNKNOWN, 0, "!"},
  });
  EXPECT_EQ(keys, (std::vector<KeyText>{Chr('m'), Ext(72), Chr(27), Chr('!')}));
}

// A text event carries no modifiers, so whether to drop its text must be known from the key events
// before it.
TEST(KeyTranslator, CtrlOrLeftAltTypeNoText) {
  // Ctrl+keypad 5 with Num Lock on sends the digit as text too: only the extended key counts.
  std::vector<KeyText> keys = Feed({
      {Event::Down, SDLK_KP_5, KMOD_LCTRL | KMOD_NUM},
      {Event::Text, SDLK_UNKNOWN, 0, "5"},
      {Event::Down, SDLK_q, KMOD_LALT},
      {Event::Text, SDLK_UNKNOWN, 0, "q"},
      {Event::Up, SDLK_q, KMOD_LALT},
      {Event::Up, SDLK_LALT, 0},
      {Event::Down, SDLK_q, KMOD_RALT},  // AltGr types what the layout puts there
      {Event::Text, SDLK_UNKNOWN, 0, "@"},
  });
  EXPECT_EQ(keys, (std::vector<KeyText>{Ext(143), Chr('@')}));
}

// The later release of Alt must add nothing either, as no digits were typed.
TEST(KeyTranslator, AltEnterTogglesFullScreenWithoutAKey) {
  bool toggled = false;
  std::vector<KeyText> keys = Feed({{Event::Down, SDLK_LALT, KMOD_LALT},
                                    {Event::Down, SDLK_RETURN, KMOD_LALT},
                                    {Event::Up, SDLK_LALT, 0}},
                                   &toggled);
  EXPECT_TRUE(toggled);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace qel::io
