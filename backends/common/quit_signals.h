// SIGINT, SIGTERM and SIGHUP end the run the way a closed window does: as a quit request, through
// the program's own end sequence, so recordings close whole and every output is written. A second
// such signal ends the program at once.
#pragma once

namespace qel::io {

// Installs the handlers, and has SIGPIPE ignored (once; later calls do nothing).
void InstallQuitSignals();
// The display the window was on went away (its X connection cut, the X server ended): the run ends
// as after SIGHUP, a terminal's hang-up, and is told by the same status. It is no signal: the
// first real one that comes after it still ends the run through its end sequence (a desktop that
// ends may hang up the terminal the program runs in too), not at once.
void NoteDisplayHangUp();
// The first quit signal that arrived; otherwise SIGHUP after a display's hang-up, or 0.
int QuitSignalNumber();

}  // namespace qel::io
