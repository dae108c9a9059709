#include "backends/web/page_keys.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "machine/cp437_table.h"
#include "machine/key_names.h"

namespace qel::io {
namespace {

// Navigation keys: what the browser calls the grey key, the keypad twin's physical key (which
// moves the cursor with Ctrl even while Num Lock is on), the scan code alone and with Ctrl.
// Zero: the combination gives no key.
struct NavigationKey {
  std::string_view key;
  std::string_view keypad_code;
  uint8_t plain;
  uint8_t with_ctrl;
};
constexpr std::array<NavigationKey, 11> kNavigationKeys = {{
    {"Home", "Numpad7", ScanCode("Home"), ScanCode("Ctrl+Home")},
    {"ArrowUp", "Numpad8", ScanCode("Up"), ScanCode("Ctrl+Up")},
    {"PageUp", "Numpad9", ScanCode("PgUp"), ScanCode("Ctrl+PgUp")},
    {"ArrowLeft", "Numpad4", ScanCode("Left"), ScanCode("Ctrl+Left")},
    {"Clear", "Numpad5", 0, ScanCode("Ctrl+5")},
    {"ArrowRight", "Numpad6", ScanCode("Right"), ScanCode("Ctrl+Right")},
    {"End", "Numpad1", ScanCode("End"), ScanCode("Ctrl+End")},
    {"ArrowDown", "Numpad2", ScanCode("Down"), ScanCode("Ctrl+Down")},
    {"PageDown", "Numpad3", ScanCode("PgDn"), ScanCode("Ctrl+PgDn")},
    {"Insert", "Numpad0", kInsScanCode, ScanCode("Ctrl+Ins")},
    {"Delete", "NumpadDecimal", kDelScanCode, ScanCode("Ctrl+Del")},
}};

// Keys that give one character whatever the modifiers.
struct CharacterKey {
  std::string_view key;
  uint8_t code;
};
constexpr std::array<CharacterKey, 5> kCharacterKeys = {{
    {"Escape", CharCode("Esc")},
    {"Enter", CharCode("Enter")},  // the keypad's too
    {"Backspace", '\b'},
    {"Tab", '\t'},
    {"F12", kPanelKeyCode},  // for keyboards without a keypad
}};

constexpr std::array<std::string_view, 10> kFunctionKeys = {"F1", "F2", "F3", "F4", "F5",
                                                            "F6", "F7", "F8", "F9", "F10"};
constexpr uint8_t kFunctionPlain = ScanCode("F1"), kFunctionShift = ScanCode("Shift+F1");

// The one character of a UTF-8 text, or nothing when it holds more or less than one.
std::optional<char32_t> OnlyCharacter(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
  if (utf8.size() != length) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return c;
}

// How the pad shows a key whose browser name is not the keyboard's.
struct ShownName {
  std::string_view key, shown;
};
constexpr std::array<ShownName, 8> kShownNames = {{
    {" ", "Space"},
    {"Escape", "Esc"},
    {"ArrowUp", "\u2191"},
    {"ArrowDown", "\u2193"},
    {"ArrowLeft", "\u2190"},
    {"ArrowRight", "\u2192"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
}};

// The browser's name of the key a press without modifiers gives, or nothing.
std::optional<std::string> BrowserKeyFor(KeyText key) {
  if (!key.is_extended()) {
    for (const CharacterKey& c : kCharacterKeys)
      if (c.code == key.code()) return std::string(c.key);
    if (key.code() >= 'A' && key.code() <= 'Z') return std::string(1, char(key.code() - 'A' + 'a'));
    if (key.code() >= ' ' && key.code() < 0x7F) return std::string(1, char(key.code()));
    return std::nullopt;
  }
  for (size_t n = 0; n < kFunctionKeys.size(); ++n)
    if (key.code() == kFunctionPlain + n) return std::string(kFunctionKeys[n]);
  for (const NavigationKey& n : kNavigationKeys)
    if (n.plain != 0 && key.code() == n.plain) return std::string(n.key);
  return std::nullopt;
}

}  // namespace

std::optional<PadPress> PadPressFor(KeyText key) {
  const std::optional<std::string> browser_key = BrowserKeyFor(key);
  if (!browser_key) return std::nullopt;
  PadPress press{*browser_key, *browser_key, *browser_key};
  if (press.shown.size() == 1) press.shown[0] = char(std::toupper(press.shown[0]));
  for (const ShownName& name : kShownNames)
    if (press.key == name.key) press.shown = name.shown;
  if (press.key == " ") press.code = "Space";
  return press;
}

std::optional<KeyText> TranslatePageKey(const PageKeyEvent& e) {
  for (const CharacterKey& c : kCharacterKeys)
    if (e.key == c.key) return KeyText::Char(c.code);

  for (size_t n = 0; n < kFunctionKeys.size(); ++n) {
    if (e.key != kFunctionKeys[n]) continue;
    const uint8_t base = e.alt     ? kAltF1ScanCode
                         : e.ctrl  ? kCtrlF1ScanCode
                         : e.shift ? kFunctionShift
                                   : kFunctionPlain;
    return KeyText::Extended(uint8_t(base + n));
  }

  for (const NavigationKey& n : kNavigationKeys) {
    if (e.key != n.key && !(e.ctrl && e.code == n.keypad_code)) continue;
    if (e.alt) return std::nullopt;
    const uint8_t scan = e.ctrl ? n.with_ctrl : n.plain;
    if (scan == 0) return std::nullopt;
    return KeyText::Extended(scan);
  }

  if (e.ctrl && !e.alt) {
    // Ctrl with a letter: the control code, as on a PC (Ctrl+A is 1).
    if (e.code.size() == 4 && e.code.starts_with("Key") && e.code[3] >= 'A' && e.code[3] <= 'Z')
      return KeyText::Char(uint8_t(e.code[3] - 'A' + 1));
    // The keypad's 5 is missing on many keyboards: the top row's 5 stands in for it.
    if (e.code == "Digit5") return KeyText::Extended(ScanCode("Ctrl+5"));
    return std::nullopt;
  }

  // A typed character; the left Alt types none (the right one may be AltGr, which does).
  if (e.alt && !e.alt_graph) return std::nullopt;
  const std::optional<char32_t> c = OnlyCharacter(e.key);
  if (!c || *c < 0x20 || *c == 0x7F) return std::nullopt;
  if (*c < 0x7F) return KeyText::Char(uint8_t(*c));
  for (int code = 128; code < 256; ++code)
    if (kCp437ToUnicode[code] == *c) return KeyText::Char(uint8_t(code));
  return std::nullopt;
}

PageCapture PageCaptureOf(const PageKeyEvent& e) {
  struct CaptureKey {
    std::string_view key;
    PageCapture capture;
  };
  static constexpr std::array<CaptureKey, 6> kCaptureKeys = {{
      {"F5", PageCapture::kScreenshot},
      {"F6", PageCapture::kWindowOnly},
      {"F7", PageCapture::kJournal},
      {"F8", PageCapture::kWindowOnly},
      {"F9", PageCapture::kMute},
      {"Share", PageCapture::kShare},
  }};
  // MIDI learn is Alt alone with F12 (Ctrl+F12, MIDI in, never comes here: qel_page.js takes it).
  if (e.alt && !e.ctrl && e.key == "F12") return PageCapture::kMidiLearn;
  if (!e.ctrl || e.alt) return PageCapture::kNone;  // Ctrl+Alt with a function key: the desktop's
  for (const CaptureKey& c : kCaptureKeys)
    if (e.key == c.key) return c.capture;
  return PageCapture::kNone;
}

}  // namespace qel::io
