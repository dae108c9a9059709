// What a window manager's close button sends a window: the WM_DELETE_WINDOW message, which asks
// the program to close the window and leaves the window to it. (xdotool windowclose destroys the
// window instead, and windowkill cuts the program's X connection.)
#pragma once

#include <string>

namespace qel::test {

// Sends the close request to the window (its id in decimal or 0x hex, as xdotool prints it) on
// the display; false when the display or the window cannot be reached.
bool SendCloseRequest(const std::string& display, const std::string& window);

}  // namespace qel::test
