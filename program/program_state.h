// The one set of shared variables of the program, under their own names and types. Integers are
// signed 16-bit, reals single precision, texts fixed-length; start values are given by start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "program/caption_field.h"
#include "program/fixed_text.h"

namespace qel {

struct ProgramState {
  std::string TitleFile;
  int32_t TitleSize = 0;
  int16_t Tempo = 0;
  int16_t Offset = 0;
  int16_t GeneratorNo = 0;
  int16_t StopFlag = 0;
  int16_t ContinueFlag = 0;
  int16_t RestartFlag = 0;
  // The W switch. While it is 1 every point passes the note player, even after the size limit
  // (or a failed open) left no file to write: whether notes are written is midi.file's to say.
  int16_t MidiOn = 0;
  int16_t MusicOn = 0;
  int16_t TraceOn = 0;
  int16_t ImproviseOn = 0;
  int16_t Rhythm = 0;
  int16_t CF = 0;
  int16_t TextureOn = 0;
  FixedText<3> TextureText;
  int16_t Sym = 0;
  FixedText<7> StyleText;
  CaptionField Caption;  // 255 characters
  FixedText<6> MeterText;
  int16_t PanelHidden = 0;
  int16_t XOn = 0;
  int16_t YOn = 0;
  FixedText<11> GeneratorName;
  std::array<std::string, 22> ScaleName;  // index 1..21; names keep their stored length
  int16_t MidiFileNo = 0;
  float BandWidth = 0;
  float BandLow = 0;
  float Range = 0;
  int16_t Scale = 0;
  int16_t LastGenerator = 0;
  std::array<std::array<int16_t, 15>, 4> Banner{};  // code page 437 codes
  int16_t CfCount = 0;
};

}  // namespace qel
