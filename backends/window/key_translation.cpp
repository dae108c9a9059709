#include "backends/window/key_translation.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "machine/cp437_table.h"
#include "machine/key_names.h"

namespace qel::io {
namespace {

// Navigation keys: the grey key, its keypad twin (used while Num Lock is off), the scan code
// alone and with Ctrl. Zero: the combination gives no key.
struct NavigationKey {
  SDL_Keycode grey;
  SDL_Keycode keypad;
  uint8_t plain;
  uint8_t with_ctrl;
};
constexpr std::array<NavigationKey, 11> kNavigationKeys = {{
    {SDLK_HOME, SDLK_KP_7, ScanCode("Home"), ScanCode("Ctrl+Home")},
    {SDLK_UP, SDLK_KP_8, ScanCode("Up"), ScanCode("Ctrl+Up")},
    {SDLK_PAGEUP, SDLK_KP_9, ScanCode("PgUp"), ScanCode("Ctrl+PgUp")},
    {SDLK_LEFT, SDLK_KP_4, ScanCode("Left"), ScanCode("Ctrl+Left")},
    {SDLK_UNKNOWN, SDLK_KP_5, 0, ScanCode("Ctrl+5")},
    {SDLK_RIGHT, SDLK_KP_6, ScanCode("Right"), ScanCode("Ctrl+Right")},
    {SDLK_END, SDLK_KP_1, ScanCode("End"), ScanCode("Ctrl+End")},
    {SDLK_DOWN, SDLK_KP_2, ScanCode("Down"), ScanCode("Ctrl+Down")},
    {SDLK_PAGEDOWN, SDLK_KP_3, ScanCode("PgDn"), ScanCode("Ctrl+PgDn")},
    {SDLK_INSERT, SDLK_KP_0, kInsScanCode, ScanCode("Ctrl+Ins")},
    {SDLK_DELETE, SDLK_KP_PERIOD, kDelScanCode, ScanCode("Ctrl+Del")},
}};

// Function keys F1..F10: the first scan code alone, with Shift, with Ctrl, with Alt.
constexpr uint8_t kFunctionPlain = ScanCode("F1"), kFunctionShift = ScanCode("Shift+F1"),
                  kFunctionCtrl = kCtrlF1ScanCode, kFunctionAlt = kAltF1ScanCode;

// Keys that give one character whatever the modifiers.
struct CharacterKey {
  SDL_Keycode key;
  uint8_t code;
};
constexpr std::array<CharacterKey, 6> kCharacterKeys = {{
    {SDLK_ESCAPE, CharCode("Esc")},
    {SDLK_RETURN, CharCode("Enter")},
    {SDLK_KP_ENTER, CharCode("Enter")},
    {SDLK_BACKSPACE, '\b'},
    {SDLK_TAB, '\t'},
    {SDLK_F12, kPanelKeyCode},  // for keyboards without a keypad
}};

constexpr int KeypadDigit(SDL_Keycode key) {
  if (key == SDLK_KP_0) return 0;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return int(key - SDLK_KP_1) + 1;
  return -1;
}

bool IsAltKey(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

int Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

}  // namespace

std::string Utf8ToCp437ByTable(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = utf8[i];
    int length = Utf8Length(lead);
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length == 1 ? lead < 0x80 : i + length <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      unsigned char next = utf8[i + k];
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    i += valid ? length : 1;
    if (!valid) continue;
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
      continue;
    }
    for (int code = 128; code < 256; ++code) {
      if (kCp437ToUnicode[code] == c) {
        out.push_back(char(code));
        break;
      }
    }
  }
  return out;
}

std::optional<KeyText> TranslateKeyDown(SDL_Keycode key, uint16_t modifiers) {
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool alt = modifiers & KMOD_ALT;
  const bool shift = modifiers & KMOD_SHIFT;
  const bool num_lock = modifiers & KMOD_NUM;

  for (const CharacterKey& c : kCharacterKeys)
    if (c.key == key) return KeyText::Char(c.code);

  if (key >= SDLK_F1 && key <= SDLK_F10) {
    uint8_t base = alt     ? kFunctionAlt
                   : ctrl  ? kFunctionCtrl
                   : shift ? kFunctionShift
                           : kFunctionPlain;
    return KeyText::Extended(uint8_t(base + (key - SDLK_F1)));
  }

  for (const NavigationKey& n : kNavigationKeys) {
    bool grey = key == n.grey && key != SDLK_UNKNOWN;
    // The keypad moves the cursor while Num Lock is off; with Ctrl it does so either way.
    bool keypad = key == n.keypad && (!num_lock || ctrl);
    if (!grey && !keypad) continue;
    if (alt) return std::nullopt;  // Alt with the keypad types codes; Alt with the grey keys: none
    uint8_t scan = ctrl ? n.with_ctrl : n.plain;
    if (scan == 0) return std::nullopt;
    return KeyText::Extended(scan);
  }

  if (ctrl && !alt) {
    // Ctrl with a letter: the control code, as on a PC (Ctrl+A is 1).
    if (key >= SDLK_a && key <= SDLK_z) return KeyText::Char(uint8_t(key - SDLK_a + 1));
    // The keypad's 5 is missing on many keyboards: the top row's 5 stands in for it.
    if (key == SDLK_5) return KeyText::Extended(ScanCode("Ctrl+5"));
  }
  return std::nullopt;
}

bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return key == SDLK_F11 ||
         ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}

std::string Utf8ToCp437(std::string_view utf8) {
  static iconv_t converter = iconv_open("CP437", "UTF-8");
  if (converter == iconv_t(-1)) return Utf8ToCp437ByTable(utf8);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  std::string in(utf8);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  while (in_left > 0) {
    char buffer[64];
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    size_t rc = iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, size_t(out_ptr - buffer));
    if (rc != size_t(-1)) continue;
    if (errno == E2BIG) continue;
    // A character the code page lacks, or broken input: skip the one character.
    unsigned char lead = *in_ptr;
    size_t skip = std::min(size_t(Utf8Length(lead)), in_left);
    in_ptr += skip;
    in_left -= skip;
  }
  // Control characters never come as typed text; the keys that give them are key presses.
  std::string printable;
  for (char c : out)
    if ((unsigned char)c >= 0x20 && c != 0x7F) printable.push_back(c);
  return printable;
}

KeyTranslator::Result KeyTranslator::KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat) {
  modifiers_ = modifiers;
  Result result;
  if (IsFullScreenToggle(key, modifiers)) {
    result.toggle_full_screen = !repeat;
    return result;
  }
  int digit = KeypadDigit(key);
  if (digit >= 0 && (modifiers & KMOD_ALT)) {
    alt_code_ = (alt_code_ * 10 + digit) % 256;  // as the PC counts
    alt_digits_ = true;
    if (modifiers & KMOD_NUM) ++swallow_digits_;  // its digit also arrives as text
    return result;
  }
  if (auto text = TranslateKeyDown(key, modifiers)) result.keys.push_back(*text);
  return result;
}

KeyTranslator::Result KeyTranslator::KeyUp(SDL_Keycode key, uint16_t modifiers) {
  modifiers_ = modifiers;
  Result result;
  if (IsAltKey(key) && !(modifiers & KMOD_ALT)) {
    // Code 0 is no character.
    if (alt_digits_ && alt_code_ != 0) result.keys.push_back(KeyText::Char(uint8_t(alt_code_)));
    alt_code_ = 0;
    alt_digits_ = false;
    swallow_digits_ = 0;
  }
  return result;
}

KeyTranslator::Result KeyTranslator::Text(std::string_view utf8) {
  Result result;
  if (swallow_digits_ > 0 && utf8.size() == 1 && utf8[0] >= '0' && utf8[0] <= '9') {
    --swallow_digits_;
    return result;
  }
  // With Ctrl or the left Alt held a key types no character (Ctrl combinations come as key
  // presses); the right Alt is often AltGr, which types characters of its own.
  if (modifiers_ & (KMOD_CTRL | KMOD_LALT)) return result;
  for (char c : Utf8ToCp437(utf8)) result.keys.push_back(KeyText::Char(uint8_t(c)));
  return result;
}

}  // namespace qel::io
