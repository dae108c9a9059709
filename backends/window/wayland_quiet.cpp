#include "backends/window/wayland_quiet.h"

#include <wayland-client-core.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qel::io {
namespace {

std::atomic<int> g_quiet_holders{0};

// libwayland's own handler does the same when nobody holds it quiet.
void WaylandLog(const char* format, va_list arguments) {
  if (g_quiet_holders.load() == 0) std::vfprintf(stderr, format, arguments);
}

}  // namespace

WaylandQuiet::WaylandQuiet() {
  wl_log_set_handler_client(WaylandLog);
  ++g_quiet_holders;
}

WaylandQuiet::~WaylandQuiet() { --g_quiet_holders; }

}  // namespace qel::io
