#include "ui/panel.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "program/program.h"
#include "machine/vga_palette.h"
#include "session/version.h"
#include "ui/panel_help.h"
#include "ui/status_lines.h"

namespace qel {

namespace {

constexpr int kPanelColumn = 65;
using io::kBlue, io::kDarkGrey, io::kLightBlue, io::kLightGrey,
    io::kLightRed, io::kWhite;

constexpr std::string_view kVersionTitle = "v3.0a";
static_assert(kVersionTitle.substr(1) == io::kProgramVersion, "the panel shows the version");

// A section header: a title in light red between rules of code-220 blocks in blue.
struct Header {
  int row;
  int rule_before;
  std::string_view title;
  int rule_after;
};

const Header kHeaders[] = {
    {6, 5, kVersionTitle, 5},
    {24, 4, "Key Pad", 4},
    {31, 1, "<Ctrl>Key Pad", 1},
    {38, 5, "Status", 4},
    {49, 15, "", 0},
};

// A Range of 0 (or one that is not a number) would give the plot window no extent; a tiny one
// keeps the mapping defined and shows the origin at the centre.
constexpr double kTinyRange = std::numeric_limits<float>::min();

void WriteAt(Program& p, int row, std::string_view text) {
  p.screen().Locate(row, kPanelColumn);
  p.screen().Print(text, false);
}

void DrawHeader(Program& p, const Header& h) {
  io::Screen& screen = p.screen();
  screen.Locate(h.row, kPanelColumn);
  screen.SetTextColour(kBlue);
  screen.Print(std::string(h.rule_before, '\xDC'), false);
  screen.SetTextColour(kLightRed);
  screen.Print(h.title, false);
  screen.SetTextColour(kBlue);
  screen.Print(std::string(h.rule_after, '\xDC'), false);
}

// The frame, the banner, the keys and the headers: drawn again only when something was drawn
// over them since.
void DrawFixedParts(Program& p) {
  io::Screen& screen = p.screen();
  screen.Box(502, 0, 639, 479, kLightBlue);
  screen.Box(503, 1, 638, 478, kDarkGrey);
  screen.SetTextColour(kWhite);
  for (int row = 0; row < 4; ++row) {
    screen.Locate(row + 2, kPanelColumn);
    for (const int16_t code : p.state.Banner[row]) screen.Print(std::string(1, char(code)), false);
  }
  for (const Header& h : kHeaders) {
    DrawHeader(p, h);
    screen.SetTextColour(kWhite);
  }
  for (const PanelText& line : kHelpLines) WriteAt(p, line.row, line.text);
}

// Where the fixed parts lie, in pixels: the frame's two boxes edge by edge, text rows 2 to 38 and
// the rule of row 49 (8 pixels a row, the text in columns 65 to 79).
constexpr io::Screen::Rect kFixedAreas[] = {
    {502, 0, 639, 1},   {502, 478, 639, 479}, {502, 2, 503, 477},
    {638, 2, 639, 477}, {512, 8, 631, 303},   {512, 384, 631, 391},
};

bool FixedPartsShown(Program& p) {
  io::Screen& screen = p.screen();
  if (!screen.AllUntouched(kFixedAreas, p.shown_status.fixed_parts_untouched_at)) return false;
  // The banner is the program's: still the one shown?
  for (int row = 0; row < 4; ++row) {
    if (!screen.CellsHold(row + 2, kPanelColumn, p.state.Banner[row])) return false;
  }
  return true;
}

// Text goes into absolute cells whatever the viewport: only the boxes of the fixed parts need the
// whole screen as the viewport and no window.
void DrawKeyPanel(Program& p, bool status_shown) {
  io::Screen& screen = p.screen();
  if (!FixedPartsShown(p)) {
    screen.ResetViewport();
    screen.ResetWindow();
    DrawFixedParts(p);
    for (const auto& a : kFixedAreas) screen.Watch(a.x1, a.y1, a.x2, a.y2);
  }
  screen.SetTextColour(kWhite);
  WriteDrawingStatus(p, status_shown);
}

void SetDrawingArea(io::Screen& screen) { screen.SetViewport(0, 0, 500, 479); }

// The drawing area cleared and framed, in a 640 by 480 logical grid squeezed onto its 501
// columns. Done once; after that the kept pixels are put back where the last drawing changed them.
void PutBackDrawingArea(io::Screen& screen) {
  SetDrawingArea(screen);
  if (screen.RestoreKeptViewport()) return;
  screen.SetWindow(0, 0, 639, 479, false);
  screen.ClearViewport();
  screen.Box(0, 0, 639, 479, kLightBlue);
  screen.Box(1, 1, 638, 478, kDarkGrey);
  screen.KeepViewport();
}

double PlotRange(float Range) {
  const double r = std::fabs(static_cast<double>(Range));
  if (std::isinf(r)) return std::numeric_limits<float>::max();
  return r >= kTinyRange ? r : kTinyRange;  // also catches NaN
}

// Over the drawing area already set as the viewport.
void SetPlotWindowOverDrawingArea(io::Screen& screen, float Range) {
  const double range = PlotRange(Range);
  screen.SetWindow(-range, -range, range, range, true);
}

// With the panel hidden, every drawing starts from the same whole screen: black, no text, the
// framed drawing area flood-filled light grey within its light-blue edge. Filled once and kept as
// the whole screen; after that only what the last drawing changed is put back, not filled again.
// Ends with the drawing area as the viewport.
void PutBackHiddenPanelScreen(io::Screen& screen, float Range) {
  screen.ResetViewport();
  screen.ResetWindow();
  if (!screen.RestoreKeptViewport()) {
    screen.ClearViewport();
    PutBackDrawingArea(screen);
    SetPlotWindowOverDrawingArea(screen, Range);
    screen.FloodFill(0, 0, kLightGrey, kLightBlue);
    screen.ResetViewport();
    screen.ResetWindow();
    screen.KeepViewport();
  }
  SetDrawingArea(screen);
}

}  // namespace

void DrawPanel(Program& p, float Range) {
  io::Screen& screen = p.screen();
  const ProgramState& s = p.state;
  screen.SetTextRows(60);
  // Before anything is drawn: do the status lines still stand as the last panel left them?
  const bool status_shown = DrawingStatusShown(p);

  if (s.PanelHidden == 0) {
    DrawKeyPanel(p, status_shown);
    PutBackDrawingArea(screen);
  } else {
    PutBackHiddenPanelScreen(screen, Range);
  }

  SetPlotWindowOverDrawingArea(screen, Range);

  WriteDrawingStatusAfter(p, status_shown);
  if (!status_shown) KeepDrawingStatus(p);
}

void SetPlotWindow(io::Screen& screen, float Range) {
  SetDrawingArea(screen);
  SetPlotWindowOverDrawingArea(screen, Range);
}

}  // namespace qel
