// The panel's help: the key list and the two keypad helps, in white at column 65. Each line names
// its keys in short; the program's action keys (session/program_actions.h) say which line names
// each key, and a test holds the two to each other.
#pragma once

#include <string_view>

namespace qel {

struct PanelText {
  int row;
  std::string_view text;
};

// Rows 26 to 29 under "Key Pad" name the keypad's keys, rows 33 to 36 under "<Ctrl>Key Pad" the
// same with Ctrl. "\x18\x19" are code page 437's arrows up and down.
inline constexpr PanelText kHelpLines[] = {
    {7, "Space: Next"},      {8, "<CR>: Repeat"},     {9, "Esc: Quit"},
    {10, "Q: Quit"},         {11, "W: Write MIDI"},   {12, "R: Rhythm"},
    {13, "T: Texture"},      {14, "Y: Y on/off"},     {15, "I: Improvise"},
    {16, "P: Pause"},        {17, "S: Staccato"},     {18, "L: Legato"},
    {19, "X: X on/off"},     {20, "B: Pause/Begin"},  {21, "N: Normal"},
    {22, "M: Music toggle"},
    {27, "PU/D:   Octave"},  {28, "H/E:    Tempo"},   {29, "Lft/Rt: Scale"},
    {34, "PU/D:   CF(10)"},  {35, "H/E:    CF(100)"}, {36, "5:      Trace"},
    {26, "\x18\x19:     Pitch"}, {33, "\x18\x19:     CF(1)"},
};

}  // namespace qel
