// The window's capture and sound keys: Ctrl+F4 steps through the tunings, Ctrl+F5 keeps the screen
// as a PNG, Ctrl+F6 starts and stops keeping the sound, Ctrl+F7 keeps the session's journal,
// Ctrl+F8 renders the session to a video, Ctrl+F9 mutes and unmutes, Ctrl+F10 turns live MIDI out
// on and off, Ctrl+F11 opens the folder of the files, Ctrl+F12 turns MIDI in on and off and
// Ctrl+Shift+F12 arms MIDI learn. They belong to the window, not to the program: its key tables
// never see them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>

#include "backends/common/numbered_captures.h"

namespace qel::io {

enum class CaptureKey {
  kNone,
  kTuning,
  kScreenshot,
  kSound,
  kJournal,
  kRender,
  kMute,
  kLiveMidi,
  kOpenFolder,
  kMidiIn,
  kMidiLearn,
};

// Ctrl+F4 to Ctrl+F11, with or without Shift, and Ctrl+F12, Shift making it learn (Alt with Ctrl
// and a function key is the desktop's).
CaptureKey CaptureKeyOf(SDL_Keycode key, uint16_t modifiers);

}  // namespace qel::io
