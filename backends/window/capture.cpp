/*
 * Turns a key press with its modifiers into a capture action by testing the modifiers first, then
 * F12, then a table of the other keys.
 */
#include "backends/window/capture.h"

namespace qel::io {

CaptureKey CaptureKeyOf(SDL_Keycode key, uint16_t modifiers) {
  struct Row {
    SDL_Keycode key;
    CaptureKey capture;
  };
  static constexpr Row kRows[] = {
      {SDLK_F4, CaptureKey::kTuning},    {SDLK_F5, CaptureKey::kScreenshot},
      {SDLK_F6, CaptureKey::kSound},     {SDLK_F7, CaptureKey::kJournal},
      {SDLK_F8, CaptureKey::kRender},    {SDLK_F9, CaptureKey::kMute},
      {SDLK_F10, CaptureKey::kLiveMidi}, {SDLK_F11, CaptureKey::kOpenFolder},
  };
  if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return CaptureKey::kNone;
  // F12 stays out of the table because Shift picks between its two actions; the rows below ignore
  // Shift.
  if (key == SDLK_F12) return modifiers & KMOD_SHIFT ? CaptureKey::kMidiLearn : CaptureKey::kMidiIn;
  for (const Row& row : kRows)
    if (row.key == key) return row.capture;
  return CaptureKey::kNone;
}

}  // namespace qel::io
