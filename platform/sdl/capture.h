// The window's capture and sound keys: Ctrl+F5 keeps the screen as a PNG, Ctrl+F6 starts and
// stops keeping the sound, Ctrl+F9 mutes and unmutes. They belong to the window, not to the
// program: its key tables never see them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace qel::platform {

enum class CaptureKey { kNone, kScreenshot, kSound, kMute };

// Ctrl+F5, Ctrl+F6 and Ctrl+F9, with or without Shift (Alt with Ctrl and a function key is the desktop's).
CaptureKey CaptureKeyOf(SDL_Keycode key, uint16_t modifiers);

// The first of stem-000 .. stem-999 for which no file with any of the endings is present in the
// working folder; empty when all are taken. Earlier captures are never overwritten.
std::string FreeNumberedStem(std::string_view stem,
                             std::initializer_list<std::string_view> endings);

// Writes what the screen shows to the next free qel-shot-NNN.png; returns its name, or empty when
// it could not be written (said on standard error).
std::string SaveScreenshot(const Screen& screen);

}  // namespace qel::platform
