// From the plugin UI's keyboard events (the framework's key values: Unicode points, and special
// keys from 0xE000) to the key texts of a PC keyboard read, as the window gives them: function
// keys with Shift, Ctrl or Alt, the grey navigation keys, Ctrl with a letter, and typed characters
// in code page 437. The window's own keys (full screen, captures) have no place in a plugin.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/key_text.h"

namespace qel::io {

struct UiModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The framework's values for the special keys it names.
enum UiKey : uint32_t {
  kUiBackspace = 0x08,
  kUiTab = 0x09,
  kUiEnter = 0x0D,
  kUiEscape = 0x1B,
  kUiDelete = 0x7F,
  kUiF1 = 0xE000,  // to F12 in a row
  kUiF12 = kUiF1 + 11,
  kUiLeft,
  kUiUp,
  kUiRight,
  kUiDown,
  kUiPageUp,
  kUiPageDown,
  kUiHome,
  kUiEnd,
  kUiInsert,
};

// The key a key press stands for, or nothing when it only types text (that comes as a character)
// or means nothing here.
std::optional<KeyText> TranslateUiKeyDown(uint32_t key, UiModifiers modifiers);
// A typed character (a Unicode point) as its code page 437 code; nothing for one the code page
// lacks, a control character, or one typed with Ctrl or Alt (the key press gave those).
std::optional<KeyText> TranslateUiCharacter(char32_t character, UiModifiers modifiers);

}  // namespace qel::io
