// A virtual X display of its own: Xvfb picks a free display number and tells it once it accepts
// connections. And a window's pixels on it, as a user sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/vga_palette.h"
#include "tests/support/child_process.h"

namespace qel::test {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  // screen: WIDTHxHEIGHTxDEPTH
  bool Start(std::string* error, const std::string& screen = "1280x1024x24");
  ~VirtualDisplay() { Stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }
  // The X server ends, and with it every connection to it.
  void Stop() { xvfb_.Stop(); }

 private:
  ChildProcess xvfb_;
  std::string name_;
};

struct WindowPixels {
  int width = 0, height = 0;
  std::vector<io::Rgb> pixels;  // rows top-down
  io::Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The pixels of the window (its id as xdotool prints it) on the display; nothing when either
// cannot be reached or the window is not shown.
std::optional<WindowPixels> GrabWindow(const std::string& display, const std::string& window);

}  // namespace qel::test
