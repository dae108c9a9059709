// SIGINT, SIGTERM and SIGHUP end the run the way a closed window does: as a quit request, through
// the program's own end sequence, so recordings close whole and every output is written. A second
// such signal ends the program at once.
#pragma once

namespace qel::platform {

// Installs the handlers (once; later calls do nothing).
void InstallQuitSignals();
// The first quit signal that arrived, or 0.
int QuitSignalNumber();

}  // namespace qel::platform
