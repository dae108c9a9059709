// Prepares the screen for a drawing: drawing area cleared and framed, the key panel and status
// lines (or the hidden-panel mode), and the plot window [-Range, Range]^2 with y upwards.
#pragma once

namespace qel {

namespace io {
class Screen;
}
struct Program;

void DrawPanel(Program& p, float Range);

// The drawing area left of the panel as the viewport, with the plot window [-Range, Range]^2 and
// y upwards over it: what a drawing plots into.
void SetPlotWindow(io::Screen& screen, float Range);

}  // namespace qel
