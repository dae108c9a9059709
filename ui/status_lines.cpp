#include "ui/status_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "program/number_text.h"
#include "program/program.h"
#include "program/symmetry.h"

namespace qel {

namespace {

enum Line { kOffset, kMode, kSym, kTempo, kScale, kStyle, kMeter, kTexture, kCf, kXMark,
            kYMark, kGenerator, kX, kY, kMidiMark, kLineCount };

struct Place {
  int row, column;
};

// Where each line stands on the panel.
constexpr std::array<Place, kLineCount> kPlaces = {{
    {40, 65},  // kOffset
    {41, 65},  // kMode
    {42, 65},  // kSym, its value from column 74
    {43, 65},  // kTempo
    {44, 65},  // kScale
    {45, 65},  // kStyle
    {46, 65},  // kMeter
    {47, 65},  // kTexture
    {51, 65},  // kCf
    {51, 75},  // kXMark
    {51, 76},  // kYMark
    {52, 65},  // kGenerator
    {54, 65},  // kX
    {55, 65},  // kY
    {56, 65},  // kMidiMark
}};

// The coordinate lines end their line (the cursor moves on), the others do not.
void WriteAt(Program& p, Line line, std::string_view text, bool end_line = false) {
  p.screen().Locate(kPlaces[line].row, kPlaces[line].column);
  p.screen().Print(text, end_line);
}

// Cut towards minus infinity at the sixth decimal (the product of a float and 10^6 is exact in
// double, so the cut is exact too).
std::string CoordinateText(float v) {
  return PictureNumber(std::floor(static_cast<double>(v) * 1e6) / 1e6);
}

// Where the lines written before every drawing lie, in absolute pixels of the 60-row grid: rows
// 40 to 47 and 51 to 52, columns 65 to 80 (no line is longer than 16 characters).
constexpr platform::Screen::Rect kDrawingStatusAreas[] = {{512, 312, 639, 375},
                                                          {512, 400, 639, 415}};

// Whether the lines would be made from the values they were made from when kept. Compared in
// place, field by field, before every drawing.
bool SameStatusValues(const StatusValues& kept, const ProgramState& s) {
  bool same = true;
  ForEachStatusValue(kept, s, [&same](const auto& value, const auto& now) {
    same = same && value == now;
  });
  return same;
}

std::string_view ScaleNameOf(const ProgramState& s) {
  return s.Scale >= 1 && s.Scale < static_cast<int>(s.ScaleName.size())
             ? std::string_view(s.ScaleName[s.Scale])
             : std::string_view();
}

}  // namespace

void WriteOffsetLine(Program& p) {
  WriteAt(p, kOffset, "offset = " + PrintedNumber(p.state.Offset));
}

void RefreshOffsetLine(Program& p) {
  if (p.state.PanelHidden == 0) WriteOffsetLine(p);
}

void WriteModeLine(Program& p) {
  WriteAt(p, kMode, p.state.ImproviseOn == 0 ? "Mode =   Normal" : "Mode =   Improv");
}

void WriteSymLine(Program& p) {
  // The value over a blanked line, written at once: a cell is drawn only if it changes.
  const SymmetryMode* mode = FindSymmetry(p.state.Sym);
  std::string line = "Sym =    ";
  line += mode ? std::string(mode->panel_text) : PrintedNumber(p.state.Sym);
  if (line.size() < 15) line.resize(15, ' ');
  WriteAt(p, kSym, line);
}

void WriteTempoLine(Program& p) { WriteAt(p, kTempo, "Tempo = " + PrintedNumber(p.state.Tempo)); }

void WriteScaleLine(Program& p) {
  WriteAt(p, kScale, BareDigits(p.state.Scale) + " " + std::string(ScaleNameOf(p.state)));
}

void WriteStyleLine(Program& p) { WriteAt(p, kStyle, "Style = " + p.state.StyleText.str()); }

void WriteMeterLine(Program& p) { WriteAt(p, kMeter, "Meter = " + p.state.MeterText.str()); }

void WriteTextureLine(Program& p) {
  WriteAt(p, kTexture, "Texture = " + p.state.TextureText.str());
}

void WriteCfLine(Program& p) { WriteAt(p, kCf, "CF =" + PrintedNumber(p.state.CF)); }

void WriteXMark(Program& p) { WriteAt(p, kXMark, p.state.XOn == 1 ? "X" : " "); }

void WriteYMark(Program& p) { WriteAt(p, kYMark, p.state.YOn == 1 ? "Y" : " "); }

void WriteGeneratorLine(Program& p) { WriteAt(p, kGenerator, p.state.GeneratorName.view()); }

void WriteCoordinateLines(Program& p, float x, float y) {
  WriteAt(p, kX, "x = " + CoordinateText(x), true);
  WriteAt(p, kY, "y = " + CoordinateText(y), true);
}

void WriteMidiMark(Program& p, bool recording) {
  WriteAt(p, kMidiMark, recording ? "Midi" : "    ");
}

}  // namespace qel

namespace qel {

bool DrawingStatusShown(Program& p) {
  const ShownStatus& shown = p.shown_status;
  platform::Screen& screen = p.screen();
  if (!shown.known || p.state.PanelHidden != 0 || screen.text_rows() != 60) return false;
  if (!screen.AllUntouched(kDrawingStatusAreas, p.shown_status.untouched_at)) return false;
  return SameStatusValues(shown.values, p.state) && shown.scale_name == ScaleNameOf(p.state);
}

void WriteDrawingStatus(Program& p, bool shown) {
  if (shown) {
    p.screen().Locate(kPlaces[kTexture].row,
                      kPlaces[kTexture].column + 10 + int(p.state.TextureText.size()));
    return;
  }
  WriteOffsetLine(p);
  WriteModeLine(p);
  WriteSymLine(p);
  WriteTempoLine(p);
  WriteScaleLine(p);
  WriteStyleLine(p);
  WriteMeterLine(p);
  WriteTextureLine(p);
}

void WriteDrawingStatusAfter(Program& p, bool shown) {
  if (shown) {
    p.screen().Locate(kPlaces[kGenerator].row,
                      kPlaces[kGenerator].column + int(p.state.GeneratorName.size()));
    return;
  }
  WriteCfLine(p);
  WriteXMark(p);
  WriteYMark(p);
  WriteGeneratorLine(p);
}

void KeepDrawingStatus(Program& p) {
  // Known only as the panel writes them: shown, on the 60-row grid, in white.
  ShownStatus& shown = p.shown_status;
  shown.known = p.state.PanelHidden == 0 && p.screen().text_rows() == 60 &&
                p.screen().text_colour() == platform::kWhite;
  if (!shown.known) return;
  for (const auto& a : kDrawingStatusAreas) p.screen().Watch(a.x1, a.y1, a.x2, a.y2);
  ForEachStatusValue(shown.values, p.state, [](auto& value, const auto& now) { value = now; });
  shown.scale_name = ScaleNameOf(p.state);
}

}  // namespace qel
