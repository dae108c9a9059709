// Writing the panel's status lines, each whole at its place (program/status_line_table.h) in the
// current text colour. The panel writes them all; the key handler rewrites single ones as
// feedback, a drawing its offset line, the note player its coordinates.
#pragma once

namespace qel {

struct Program;

void WriteOffsetLine(Program& p);
void WriteModeLine(Program& p);
void WriteSymLine(Program& p);
void WriteTempoLine(Program& p);
void WriteScaleLine(Program& p);
void WriteStyleLine(Program& p);
void WriteMeterLine(Program& p);
void WriteTextureLine(Program& p);
void WriteCfLine(Program& p);
void WriteXMark(Program& p);
void WriteYMark(Program& p);
void WriteGeneratorLine(Program& p);
// The point being sounded.
void WriteCoordinateLines(Program& p, float x, float y);
// "Midi" while recording, four blanks otherwise.
void WriteMidiMark(Program& p, bool recording);

// The offset line as a drawing refreshes it at its start: only while the panel is shown.
void RefreshOffsetLine(Program& p);

// The lines the panel writes before every drawing, in white, in its two goes (StatusGo).
// DrawingStatusShown tells (before the first go)
// whether the screen still shows them as the panel last wrote them all, from the same values and
// untouched since; then writing them again would change no cell, and each go only leaves the
// cursor where its writing would. KeepDrawingStatus, after a second go that wrote, remembers them.
bool DrawingStatusShown(Program& p);
void WriteDrawingStatus(Program& p, bool shown);       // the first go
void WriteDrawingStatusAfter(Program& p, bool shown);  // the second
void KeepDrawingStatus(Program& p);

}  // namespace qel
