#include "backends/window/lost_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace qel::io {
namespace {

bool g_window_lost = false;
bool g_display_lost = false;
Display* g_display = nullptr;
::Window g_window = 0;
XErrorHandler g_previous = nullptr;
XIOErrorHandler g_previous_io = nullptr;
WhenLost g_when_lost = WhenLost::kNote;

// Errors come while a request is being handled on the program's one thread. One naming our window
// means it is gone; once it is gone, whatever else fails on its display comes of that (SDL still
// asks about its parent, the frame a window manager gave it, which may be gone too). A window of
// another's that went away harms nothing either. Any other error keeps its former answer.
int OnXError(Display* display, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (display == g_display && g_when_lost == WhenLost::kEndNow) std::_Exit(0);
  if (display == g_display) {
    if (gone && error->resourceid == g_window) g_window_lost = true;
    if (gone || g_window_lost) return 0;
  }
  return g_previous ? g_previous(display, error) : 0;
}

// The connection is gone. Xlib ends the program after this handler unless the display's exit
// handler returns too; then the call that failed returns, and so does every later one on that
// display, at once and without a word.
int OnIOError(Display* display) {
  if (display != g_display) return g_previous_io ? g_previous_io(display) : 0;
  if (g_when_lost == WhenLost::kEndNow) std::_Exit(0);
  g_display_lost = g_window_lost = true;
  return 0;
}

void OnIOErrorExit(Display*, void*) {}

}  // namespace

void CatchLostWindow(SDL_Window* window, WhenLost when_lost) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  g_when_lost = when_lost;
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous = previous;
  XIOErrorHandler previous_io = XSetIOErrorHandler(OnIOError);
  if (previous_io != OnIOError) g_previous_io = previous_io;
  XSetIOErrorExitHandler(g_display, OnIOErrorExit, nullptr);
}

bool WindowLost() { return g_window_lost; }

bool DisplayLost() { return g_display_lost; }

void ReadyLostWindowForDestroy() {
  if (!g_display || !g_window_lost || g_display_lost) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = g_display;
  unmapped.xunmap.event = g_window;
  unmapped.xunmap.window = g_window;
  XPutBackEvent(g_display, &unmapped);
}

void SettleLostWindow() {
  if (g_display && g_window_lost && !g_display_lost) XSync(g_display, False);
}

}  // namespace qel::io
