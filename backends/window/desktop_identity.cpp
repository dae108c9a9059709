#include "backends/window/desktop_identity.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace qel::io {

void NameWindowsAfterDesktopEntry() {
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
  // The name the sound server's mixer shows for the program's sound.
  SDL_SetHint(SDL_HINT_APP_NAME, "The Zelvarine");
}

}  // namespace qel::io
