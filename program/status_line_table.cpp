#include "program/status_line_table.h"

#include <cmath>

#include "program/number_text.h"
#include "program/symmetry.h"

namespace qel::status_text {

namespace {

// Cut towards minus infinity at the sixth decimal (the product of a float and 10^6 is exact in
// double, so the cut is exact too).
std::string CoordinateText(float v) {
  return PictureNumber(std::floor(static_cast<double>(v) * 1e6) / 1e6);
}

}  // namespace

std::string Offset(int16_t offset) { return "offset = " + PrintedNumber(offset); }

std::string Mode(int16_t improvise_on) {
  return improvise_on == 0 ? "Mode =   Normal" : "Mode =   Improv";
}

std::string Sym(int16_t sym) {
  // The value over a blanked line, written at once: a cell is drawn only if it changes.
  const SymmetryMode* mode = FindSymmetry(sym);
  std::string line = "Sym =    ";
  line += mode ? std::string(mode->panel_text) : PrintedNumber(sym);
  if (line.size() < 15) line.resize(15, ' ');
  return line;
}

std::string Tempo(int16_t tempo) { return "Tempo = " + PrintedNumber(tempo); }

std::string Scale(int16_t scale, std::string_view name) {
  return BareDigits(scale) + " " + std::string(name);
}

std::string Style(const FixedText<7>& style) { return "Style = " + style.str(); }

std::string Meter(const FixedText<6>& meter) { return "Meter = " + meter.str(); }

std::string Texture(const FixedText<3>& texture) { return "Texture = " + texture.str(); }

std::string Cf(int16_t cf) { return "CF =" + PrintedNumber(cf); }

std::string XMark(int16_t x_on) { return x_on == 1 ? "X" : " "; }

std::string YMark(int16_t y_on) { return y_on == 1 ? "Y" : " "; }

std::string Generator(const FixedText<11>& name) { return name.str(); }

std::string X(float x) { return "x = " + CoordinateText(x); }

std::string Y(float y) { return "y = " + CoordinateText(y); }

std::string MidiMark(bool recording) { return recording ? "Midi" : "    "; }

}  // namespace qel::status_text
