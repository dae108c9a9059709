/*
 * Opens its own connection to the display, fills in a WM_PROTOCOLS client message by hand and
 * sends it straight to the window.
 */
#include "tests/support/close_request.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace qel::test {

bool SendCloseRequest(const std::string& display_name, const std::string& window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = std::strtoul(window.c_str(), nullptr, 0);
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  const bool sent = XSendEvent(display, message.xclient.window, False, NoEventMask, &message) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

}  // namespace qel::test
