#include "ui/status_lines.h"

#include <string>
#include <string_view>

#include "program/program.h"
#include "program/number_text.h"

namespace qel {

namespace {

constexpr int kPanelColumn = 65;

void WriteAt(Program& p, int row, int column, std::string_view text) {
  p.screen().Locate(row, column);
  p.screen().Print(text, false);
}

// The symmetry value as the panel shows it: 1..10 plain, 20..100 as "< n >" with n = Sym / 10,
// and 101 as "< 1 >".
std::string SymDisplay(int16_t sym) {
  if (sym < 11) return PrintedNumber(sym);
  if (sym <= 100) return "<" + PrintedNumber(sym / 10) + ">";
  return "< 1 >";
}

}  // namespace

void WriteOffsetLine(Program& p) {
  WriteAt(p, 40, kPanelColumn, "offset = " + PrintedNumber(p.state.Offset));
}

void WriteModeLine(Program& p) {
  WriteAt(p, 41, kPanelColumn, p.state.ImproviseOn == 0 ? "Mode =   Normal" : "Mode =   Improv");
}

void WriteSymLine(Program& p) {
  WriteAt(p, 42, kPanelColumn, "Sym =          ");  // blanks the old value
  WriteAt(p, 42, 74, SymDisplay(p.state.Sym));
}

void WriteTempoLine(Program& p) {
  WriteAt(p, 43, kPanelColumn, "Tempo = " + PrintedNumber(p.state.Tempo));
}

void WriteScaleLine(Program& p) {
  const ProgramState& s = p.state;
  std::string line = BareDigits(s.Scale) + " ";
  if (s.Scale >= 1 && s.Scale < static_cast<int>(s.ScaleName.size())) line += s.ScaleName[s.Scale];
  WriteAt(p, 44, kPanelColumn, line);
}

void WriteStyleLine(Program& p) {
  WriteAt(p, 45, kPanelColumn, "Style = " + p.state.StyleText.str());
}

void WriteMeterLine(Program& p) {
  WriteAt(p, 46, kPanelColumn, "Meter = " + p.state.MeterText.str());
}

void WriteTextureLine(Program& p) {
  WriteAt(p, 47, kPanelColumn, "Texture = " + p.state.TextureText.str());
}

void WriteCfLine(Program& p) { WriteAt(p, 51, kPanelColumn, "CF =" + PrintedNumber(p.state.CF)); }

void WriteXMark(Program& p) { WriteAt(p, 51, 75, p.state.XOn == 1 ? "X" : " "); }

void WriteYMark(Program& p) { WriteAt(p, 51, 76, p.state.YOn == 1 ? "Y" : " "); }

void WriteGeneratorLine(Program& p) { WriteAt(p, 52, kPanelColumn, p.state.GeneratorName.view()); }

void WriteMidiMark(Program& p, bool recording) {
  WriteAt(p, 56, kPanelColumn, recording ? "Midi" : "    ");
}

}  // namespace qel
