#include "backends/window/lost_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace qel::platform {
namespace {

bool g_window_lost = false;
Display* g_display = nullptr;
::Window g_window = 0;
XErrorHandler g_previous = nullptr;

// Errors come while a request is being handled on the program's one thread. Only our own window
// counts: an error about any other keeps its former answer.
int OnXError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == g_window) {
    g_window_lost = true;
    return 0;
  }
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void CatchLostWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous = previous;
}

bool WindowLost() { return g_window_lost; }

void ReadyLostWindowForDestroy() {
  if (!g_display || !g_window_lost) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = g_display;
  unmapped.xunmap.event = g_window;
  unmapped.xunmap.window = g_window;
  XPutBackEvent(g_display, &unmapped);
}

void SettleLostWindow() {
  if (g_display && g_window_lost) XSync(g_display, False);
}

}  // namespace qel::platform
