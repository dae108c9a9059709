// The window's own keys, which never reach the program: --help and the manual page list them from
// here.
#pragma once

#include <array>
#include <string_view>

namespace qel::io {

// Pairs the name of a key as the user reads it with a short phrase for its effect, in one constant
// table; it is text to be shown and binds no key to an action.
struct WindowKey {
  std::string_view keys;
  std::string_view does;
};

// The length comes from the rows, so adding one touches no count. The install test wants both
// strings of a row in the manual page as two adjacent lines.
inline constexpr auto kWindowKeys = std::to_array<WindowKey>({
    {"F11, Alt+Enter", "full screen on and off"},
    {"F12", "the code-178 key: hide or show the panel"},
    {"Alt+keypad digits", "types that code page 437 code, as on a PC"},
    {"Ctrl+F4", "the next tuning: none, the shipped ones, each .scl of the files' folder"},
    {"Ctrl+F5", "a screenshot: qel-shot-NNN.png"},
    {"Ctrl+F6", "sound capture on and off: qel-sound-NNN.wav and .mid"},
    {"Ctrl+F7", "the session's journal so far: qel-session-NNN.txt"},
    {"Ctrl+F8", "the session so far as a video: qel-session-NNN.mp4"},
    {"Ctrl+F9", "mute on and off"},
    {"Ctrl+F10", "live MIDI out on and off"},
    {"Ctrl+F11", "opens the files' folder in the desktop's file manager (xdg-open)"},
    {"Ctrl+F12", "MIDI in on and off"},
    {"Ctrl+Shift+F12", "MIDI learn: ties the next key pressed and control moved"},
});

}  // namespace qel::io
