/*
 * Starts an Xvfb server and learns its display name through a pipe, then reads a window's pixels
 * back over a separate Xlib connection. Start must have succeeded before name() is of use to
 * GrabWindow, which opens and closes its own connection on each call.
 */
#include "tests/support/virtual_display.h"

#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <chrono>
#include <cstdlib>

namespace qel::test {
namespace {

constexpr double kStartPatience_s = 60;

// A window that went meanwhile is an answer, not the end of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Scales one colour channel to 0..255 whatever its width: with mask 0xF800, a field of 16 gives 16
// * 255 / 31 = 131, and 31 gives 255. An empty mask returns early, as it would make top zero and
// divide by it.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
  const unsigned long top = mask >> std::countr_zero(mask);
  return uint8_t(value * 255 / top);
}

}  // namespace

bool VirtualDisplay::Start(std::string* error, const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const bool started =
      xvfb_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                  OwnEnvironment(), {}, {}, {}, fds[1]);
  // With the parent's write end closed, a server that exits ends the pipe, so read returns 0
  // instead of leaving the loop to wait out its patience.
  close(fds[1]);
  std::string number;
  const auto start = std::chrono::steady_clock::now();
  while (started &&
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
             kStartPatience_s) {
    pollfd p{fds[0], POLLIN, 0};
    // Silence or an interrupted poll goes back to the deadline check, at most about 100 ms later.
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    *error = "Xvfb did not start";
    return false;
  }
  name_ = ":" + number;
  return true;
}

std::optional<WindowPixels> GrabWindow(const std::string& display_name, const std::string& window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return std::nullopt;
  XErrorHandler before = XSetErrorHandler(IgnoreXError);
  // Base 0 takes decimal as well as 0x-prefixed ids.
  const Window id = std::strtoul(window.c_str(), nullptr, 0);
  std::optional<WindowPixels> grabbed;
  XWindowAttributes attributes{};
  // XGetImage fails with BadMatch on a window that is not viewable.
  if (XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsViewable) {
    if (XImage* image = XGetImage(display, id, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap)) {
      WindowPixels pixels{attributes.width, attributes.height, {}};
      pixels.pixels.reserve(size_t(pixels.width) * size_t(pixels.height));
      for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          pixels.pixels.push_back({Channel(p, image->red_mask), Channel(p, image->green_mask),
                                   Channel(p, image->blue_mask)});
        }
      }
      XDestroyImage(image);
      grabbed = std::move(pixels);
    }
  }
  // Brings in outstanding errors while IgnoreXError is still installed; Xlib's default handler
  // would end the process.
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return grabbed;
}

}  // namespace qel::test
