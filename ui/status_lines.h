// The status lines of the panel, each written whole at its fixed place (one table of rows and
// columns) in the current text colour. The panel draws them all; the key handler rewrites single
// ones as feedback, a drawing its offset line, the note player its coordinates.
#pragma once

namespace qel {

struct Program;

void WriteOffsetLine(Program& p);   // row 40
void WriteModeLine(Program& p);     // row 41
void WriteSymLine(Program& p);      // row 42
void WriteTempoLine(Program& p);    // row 43
void WriteScaleLine(Program& p);    // row 44
void WriteStyleLine(Program& p);    // row 45
void WriteMeterLine(Program& p);    // row 46
void WriteTextureLine(Program& p);  // row 47
void WriteCfLine(Program& p);       // row 51, "CF =" part
void WriteXMark(Program& p);        // row 51, column 75
void WriteYMark(Program& p);        // row 51, column 76
void WriteGeneratorLine(Program& p);  // row 52
// Rows 54 and 55: the point being sounded, cut to six decimals.
void WriteCoordinateLines(Program& p, float x, float y);
// Row 56: "Midi" while recording, four blanks otherwise.
void WriteMidiMark(Program& p, bool recording);

// The offset line as a drawing refreshes it at its start: only while the panel is shown.
void RefreshOffsetLine(Program& p);

// The lines the panel writes before every drawing, in white, in its two goes: offset to texture,
// then CF, the X and Y marks and the generator. DrawingStatusShown tells (before the first go)
// whether the screen still shows them as the panel last wrote them all, from the same values and
// untouched since; then writing them again would change no cell, and each go only leaves the
// cursor where its writing would. KeepDrawingStatus, after a second go that wrote, remembers them.
bool DrawingStatusShown(Program& p);
void WriteDrawingStatus(Program& p, bool shown);       // the first go
void WriteDrawingStatusAfter(Program& p, bool shown);  // the second
void KeepDrawingStatus(Program& p);

}  // namespace qel
