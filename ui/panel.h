// Prepares the screen for a drawing: drawing area cleared and framed, the key panel and status
// lines (or the hidden-panel mode), and the plot window [-Range, Range]^2 with y upwards.
#pragma once

namespace qel {

struct Program;

void DrawPanel(Program& p, float Range);

}  // namespace qel
