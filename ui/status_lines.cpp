#include "ui/status_lines.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

#include "program/program.h"
#include "program/status_line_table.h"

namespace qel {

namespace {

using io::Screen;

// Calls `each(line)` for every line of the go, in the table's order (and is made for those only).
template <StatusGo kGo, typename Each>
constexpr void ForEachLineOf(Each&& each) {
  ForEachStatusLine([&each](auto index) {
    constexpr const auto& kLine = std::get<index>(kStatusLines);
    if constexpr (kLine.go == kGo) each(kLine);
  });
}

constexpr int kCell = 8;  // pixels a side of a cell of the 60-row grid

// The rectangle around a go's lines, in absolute pixels.
template <StatusGo kGo>
constexpr Screen::Rect AreaOf() {
  Screen::Rect area{Screen::kWidth, Screen::kMaxHeight, -1, -1};
  ForEachLineOf<kGo>([&area](const auto& line) {
    area.x1 = std::min(area.x1, (line.column - 1) * kCell);
    area.y1 = std::min(area.y1, (line.row - 1) * kCell);
    area.x2 = std::max(area.x2, (line.column - 1 + line.width) * kCell - 1);
    area.y2 = std::max(area.y2, line.row * kCell - 1);
  });
  return area;
}

// Where the lines written before every drawing lie.
constexpr Screen::Rect kDrawingStatusAreas[] = {AreaOf<StatusGo::kFirst>(),
                                                AreaOf<StatusGo::kSecond>()};

// Where the cursor stands after a go's writing: its last line has always its full width.
struct Cursor {
  int row, column;
};
template <StatusGo kGo>
constexpr Cursor CursorAfter() {
  Cursor cursor{};
  ForEachLineOf<kGo>([&cursor](const auto& line) {
    cursor = line.ends_line ? Cursor{line.row + 1, 1} : Cursor{line.row, line.column + line.width};
  });
  return cursor;
}

template <typename Line>
void WriteAt(Program& p, const Line& line, std::string_view text) {
  p.screen().Locate(line.row, line.column);
  p.screen().Print(text, line.ends_line);
}

// Writes the line whose text `kText` makes.
template <auto kText, typename... Given>
void Write(Program& p, const Given&... given) {
  constexpr const auto& kLine = std::get<StatusLineIndex<kText>()>(kStatusLines);
  WriteAt(p, kLine, kLine.Text(p.state, given...));
}

// Out of line, so that a go found shown costs only putting the cursor back.
template <StatusGo kGo>
[[gnu::noinline]] void WriteLinesOf(Program& p) {
  ForEachLineOf<kGo>([&p](const auto& line) { WriteAt(p, line, line.Text(p.state)); });
}

template <StatusGo kGo>
void WriteGo(Program& p, bool shown) {
  constexpr Cursor kAfter = CursorAfter<kGo>();
  static_assert(kAfter.column <= Screen::kColumns, "a place the cursor can be put back to");
  if (shown) {
    p.screen().Locate(kAfter.row, kAfter.column);
  } else {
    WriteLinesOf<kGo>(p);
  }
}

// Whether the lines would be made from the values they were made from when kept. Compared in
// place, line by line, before every drawing: in this form (rather than one && of them all) GCC
// compares the short texts in a word or two instead of calling memcmp.
bool SameStatusValues(const StatusValues& kept, const ProgramState& s) {
  bool same = true;
  ForEachStatusLine([&](auto index) {
    same = same && std::get<index>(kept) == std::get<index>(kStatusLines).ValuesIn(s);
  });
  return same;
}

void KeepStatusValues(StatusValues& kept, const ProgramState& s) {
  ForEachStatusLine(
      [&](auto index) { std::get<index>(kept) = std::get<index>(kStatusLines).ValuesIn(s); });
}

}  // namespace

void WriteOffsetLine(Program& p) { Write<status_text::Offset>(p); }

void RefreshOffsetLine(Program& p) {
  if (p.state.PanelHidden == 0) WriteOffsetLine(p);
}

void WriteModeLine(Program& p) { Write<status_text::Mode>(p); }
void WriteSymLine(Program& p) { Write<status_text::Sym>(p); }
void WriteTempoLine(Program& p) { Write<status_text::Tempo>(p); }
void WriteScaleLine(Program& p) { Write<status_text::Scale>(p); }
void WriteStyleLine(Program& p) { Write<status_text::Style>(p); }
void WriteMeterLine(Program& p) { Write<status_text::Meter>(p); }
void WriteTextureLine(Program& p) { Write<status_text::Texture>(p); }
void WriteCfLine(Program& p) { Write<status_text::Cf>(p); }
void WriteXMark(Program& p) { Write<status_text::XMark>(p); }
void WriteYMark(Program& p) { Write<status_text::YMark>(p); }
void WriteGeneratorLine(Program& p) { Write<status_text::Generator>(p); }

void WriteCoordinateLines(Program& p, float x, float y) {
  Write<status_text::X>(p, x);
  Write<status_text::Y>(p, y);
}

void WriteMidiMark(Program& p, bool recording) { Write<status_text::MidiMark>(p, recording); }

bool DrawingStatusShown(Program& p) {
  const ShownStatus& shown = p.shown_status;
  Screen& screen = p.screen();
  if (!shown.known || p.state.PanelHidden != 0 || screen.text_rows() != 60) return false;
  if (!screen.AllUntouched(kDrawingStatusAreas, p.shown_status.untouched_at)) return false;
  return SameStatusValues(shown.values, p.state);
}

void WriteDrawingStatus(Program& p, bool shown) { WriteGo<StatusGo::kFirst>(p, shown); }

void WriteDrawingStatusAfter(Program& p, bool shown) { WriteGo<StatusGo::kSecond>(p, shown); }

void KeepDrawingStatus(Program& p) {
  // Known only as the panel writes them: shown, on the 60-row grid, in white.
  ShownStatus& shown = p.shown_status;
  shown.known = p.state.PanelHidden == 0 && p.screen().text_rows() == 60 &&
                p.screen().text_colour() == io::kWhite;
  if (!shown.known) return;
  for (const auto& a : kDrawingStatusAreas) p.screen().Watch(a.x1, a.y1, a.x2, a.y2);
  KeepStatusValues(shown.values, p.state);
}

}  // namespace qel
