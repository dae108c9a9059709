// While SDL looks for a display it tries Wayland where X11 failed, and libwayland then writes
// "error: XDG_RUNTIME_DIR is invalid or not set in the environment." on standard error: noise
// before the program's own message that no window opens. What libwayland says while a
// WaylandQuiet lives goes nowhere; before and after, to standard error as it would.
#pragma once

namespace qel::io {

class WaylandQuiet {
 public:
  WaylandQuiet();
  ~WaylandQuiet();
  WaylandQuiet(const WaylandQuiet&) = delete;
  WaylandQuiet& operator=(const WaylandQuiet&) = delete;
};

}  // namespace qel::io
