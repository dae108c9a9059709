// From the page's keyboard events to the key texts of a PC keyboard read, with the same codes as
// the window: extended keys with their BIOS scan codes, Ctrl combinations, typed characters in
// code page 437. Pure C++, so the tests can hold it against the window's translation.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_text.h"

namespace qel::platform {

// A keydown event as the browser reports it: key is what the key means ("F3", "ArrowUp", "a",
// "ä"), code the physical key ("KeyA", "Numpad8").
struct PageKeyEvent {
  std::string_view key;
  std::string_view code;
  bool ctrl = false, shift = false, alt = false;
  bool alt_graph = false;  // the right Alt typing characters of its own
};

// The key the press delivers; nothing when it means nothing to the program.
std::optional<KeyText> TranslatePageKey(const PageKeyEvent& event);

}  // namespace qel::platform
