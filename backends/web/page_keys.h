// From the page's keyboard events to the key texts of a PC keyboard read, with the same codes as
// the window: extended keys with their BIOS scan codes, Ctrl combinations, typed characters in
// code page 437. Pure C++, so the tests can hold it against the window's translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/key_text.h"

namespace qel::io {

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

// What a button of the page's pad presses for a key of the program: the key and code as the
// browser would report them (a letter as its small one, as typed without Shift), and the key's
// name as the pad shows it. Nothing for a key that no press without a modifier gives.
struct PadPress {
  std::string key, code, shown;
};
std::optional<PadPress> PadPressFor(KeyText key);

// The page's own keys, as the window's: Ctrl+F5 a screenshot, Ctrl+F7 the session's journal,
// Ctrl+F9 mute. Ctrl+F6 and Ctrl+F8 (sound capture, video) are the window's alone: in the page
// they do nothing, and like the others they never reach the program. The Share button presses
// "Share", a key of the page's own that no keyboard has: the journal so far as a link. Alt+F12
// (and the Learn button) arms MIDI learn; Ctrl+F12, MIDI in on and off, is the page script's, as
// the browser lets only a key or a tap ask for MIDI access.
enum class PageCapture { kNone, kScreenshot, kJournal, kMute, kWindowOnly, kShare, kMidiLearn };
PageCapture PageCaptureOf(const PageKeyEvent& event);

}  // namespace qel::io
