// From window keyboard events to the key texts of a PC keyboard read: extended keys with their
// BIOS scan codes, Ctrl combinations, typed characters in code page 437, and Alt + keypad digits.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_text.h"

namespace qel::io {

// The key a key press stands for, or nothing when the press only types text (that comes with
// the text event) or means nothing here. Modifiers are SDL's KMOD_ bits.
std::optional<KeyText> TranslateKeyDown(SDL_Keycode key, uint16_t modifiers);

// F11 and Alt+Enter switch between window and full screen.
bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers);

// Typed text (UTF-8) as code page 437 bytes; characters the code page lacks are dropped.
std::string Utf8ToCp437(std::string_view utf8);
// The same by the code page table alone; used when iconv lacks the code page.
std::string Utf8ToCp437ByTable(std::string_view utf8);

// Follows a stream of keyboard events and says what each delivers: key presses through
// TranslateKeyDown, typed text as characters, and Alt held while keypad digits are typed as the
// character of that code when Alt is let go (Alt+178 hides the panel, as on a PC).
class KeyTranslator {
 public:
  struct Result {
    std::vector<KeyText> keys;
    bool toggle_full_screen = false;
  };
  Result KeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat);
  Result KeyUp(SDL_Keycode key, uint16_t modifiers);
  Result Text(std::string_view utf8);

 private:
  uint16_t modifiers_ = 0;   // as of the latest key event
  int alt_code_ = 0;         // value typed so far with Alt held
  bool alt_digits_ = false;  // at least one keypad digit typed with Alt held
  int swallow_digits_ = 0;   // keypad digits typed with Alt, whose text event is still to come
};

}  // namespace qel::io
