// Captures under numbered names in the working folder (qel-shot-000.png, qel-sound-001.wav, ...):
// the next free number, so earlier captures are never overwritten.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/screen.h"

namespace qel::io {

// The first of stem-000 .. stem-999 for which no file with any of the endings is present in the
// working folder; empty when all are taken.
std::string FreeNumberedStem(std::string_view stem,
                             std::initializer_list<std::string_view> endings);
// The same, saying on standard error when all are taken that there is no free name for what (a
// "screenshot", a "journal", ...), by the range of names of the first ending.
std::string FreeNumberedStemOrSay(std::string_view stem,
                                  std::initializer_list<std::string_view> endings,
                                  std::string_view what);

// Writes what the screen shows to the next free qel-shot-NNN.png; returns its name, or empty when
// it could not be written (said on standard error).
std::string SaveScreenshot(const Screen& screen);

}  // namespace qel::io
