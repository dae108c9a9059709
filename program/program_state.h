// The one set of shared variables of the program, under their own names and types. Integers are
// signed 16-bit, reals single precision, texts fixed-length. Each starts at the value start-up
// gives it, so a fresh program (a test's too) is the program as the main loop first finds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "program/banner.h"
#include "program/caption_field.h"
#include "program/fixed_text.h"
#include "program/note_tables.h"

namespace qel {

struct ProgramState {
  using ScaleNames = std::array<std::string, kScaleCount + 1>;  // index 1..21
  using BannerCodes = std::array<std::array<int16_t, 15>, 4>;   // code page 437 codes

  std::string TitleFile;
  int32_t TitleSize = 0;
  int16_t Tempo = 120;
  int16_t Offset = 0;
  int16_t GeneratorNo = 1;
  int16_t StopFlag = 0;
  int16_t ContinueFlag = 1;
  int16_t RestartFlag = 0;
  // The W switch. While it is 1 every point passes the note player, even after the size limit
  // (or a failed open) left no file to write: whether notes are written is midi.file's to say.
  int16_t MidiOn = 0;
  int16_t MusicOn = 0;
  int16_t TraceOn = 0;
  int16_t ImproviseOn = 0;
  int16_t Rhythm = 2;
  int16_t CF = 1;
  int16_t TextureOn = 0;
  FixedText<3> TextureText{"No "};
  int16_t Sym = 1;
  FixedText<7> StyleText{" Normal"};
  CaptionField Caption;  // 255 characters
  FixedText<6> MeterText{"Double"};
  int16_t PanelHidden = 0;
  int16_t XOn = 1;
  int16_t YOn = 1;
  FixedText<11> GeneratorName{"Mira       "};
  ScaleNames ScaleName = ScaleNamesFromTable();  // names keep their stored length
  int16_t MidiFileNo = 0;
  float BandWidth = 0;
  float BandLow = 0;
  float Range = 22;
  int16_t Scale = 1;
  int16_t LastGenerator = 0;
  BannerCodes Banner = BannerFromRows();
  int16_t CfCount = 0;

 private:
  static ScaleNames ScaleNamesFromTable() {
    ScaleNames names;
    for (int i = 1; i <= kScaleCount; ++i) names[i] = std::string(kScales[i - 1].name);
    return names;
  }
  static BannerCodes BannerFromRows() {
    BannerCodes codes{};
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 15; ++col)
        codes[row][col] = static_cast<uint8_t>(kBannerRows[row][col]);
    return codes;
  }
};

}  // namespace qel
