// The title program's SDL and X11 calls, each loaded from its library on its first call. Linked
// against these instead of the libraries themselves, the program loads nothing of a window until
// it opens one: a headless run, which ends it at once, starts it in a fraction of a millisecond
// instead of loading some fifty libraries for nothing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

constexpr const char* kSdl = "libSDL2-2.0.so.0";
constexpr const char* kX11 = "libX11.so.6";

void* Symbol(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_LAZY);
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace

// Each call goes to the library's own function of that name, looked up once. SDL_Init, the first
// call, fails as without a display when SDL is missing; every other call comes after it.
#define QEL_FROM_LIBRARY(library, result, name, params, args)                                     \
  result name params {                                                                            \
    static const auto from_library = reinterpret_cast<decltype(&(name))>(Symbol(library, #name)); \
    return from_library args;                                                                     \
  }

int SDL_Init(Uint32 flags) {
  static const auto from_library = reinterpret_cast<decltype(&SDL_Init)>(Symbol(kSdl, "SDL_Init"));
  return from_library ? from_library(flags) : -1;
}

QEL_FROM_LIBRARY(kSdl, void, SDL_Quit, (), ())
QEL_FROM_LIBRARY(kSdl, const char*, SDL_GetCurrentVideoDriver, (), ())
QEL_FROM_LIBRARY(kSdl, int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect),
                 (display, rect))
QEL_FROM_LIBRARY(kSdl, SDL_Window*, SDL_CreateWindow,
                 (const char* title, int x, int y, int w, int h, Uint32 flags),
                 (title, x, y, w, h, flags))
QEL_FROM_LIBRARY(kSdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
QEL_FROM_LIBRARY(kSdl, void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon),
                 (window, icon))
QEL_FROM_LIBRARY(kSdl, SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info),
                 (window, info))
QEL_FROM_LIBRARY(kSdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                 (void* pixels, int w, int h, int depth, int pitch, Uint32 format),
                 (pixels, w, h, depth, pitch, format))
QEL_FROM_LIBRARY(kSdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
QEL_FROM_LIBRARY(kSdl, SDL_Renderer*, SDL_CreateRenderer,
                 (SDL_Window * window, int index, Uint32 flags), (window, index, flags))
QEL_FROM_LIBRARY(kSdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
QEL_FROM_LIBRARY(kSdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h),
                 (renderer, w, h))
QEL_FROM_LIBRARY(kSdl, SDL_bool, SDL_RenderTargetSupported, (SDL_Renderer * renderer), (renderer))
QEL_FROM_LIBRARY(kSdl, int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture),
                 (renderer, texture))
QEL_FROM_LIBRARY(kSdl, int, SDL_SetRenderDrawColor,
                 (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
                 (renderer, r, g, b, a))
QEL_FROM_LIBRARY(kSdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
QEL_FROM_LIBRARY(kSdl, int, SDL_RenderCopy,
                 (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                  const SDL_Rect* dstrect),
                 (renderer, texture, srcrect, dstrect))
QEL_FROM_LIBRARY(kSdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
QEL_FROM_LIBRARY(kSdl, SDL_Texture*, SDL_CreateTexture,
                 (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
                 (renderer, format, access, w, h))
QEL_FROM_LIBRARY(kSdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
QEL_FROM_LIBRARY(kSdl, int, SDL_UpdateTexture,
                 (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
                 (texture, rect, pixels, pitch))
QEL_FROM_LIBRARY(kSdl, int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode mode),
                 (texture, mode))
QEL_FROM_LIBRARY(kSdl, int, SDL_PollEvent, (SDL_Event * event), (event))
QEL_FROM_LIBRARY(kSdl, Uint32, SDL_GetTicks, (), ())
QEL_FROM_LIBRARY(kSdl, void, SDL_Delay, (Uint32 ms), (ms))
QEL_FROM_LIBRARY(kX11, XErrorHandler, XSetErrorHandler, (XErrorHandler handler), (handler))
QEL_FROM_LIBRARY(kX11, int, XSync, (Display * display, Bool discard), (display, discard))
QEL_FROM_LIBRARY(kX11, int, XPutBackEvent, (Display * display, XEvent* event), (display, event))
QEL_FROM_LIBRARY(kX11, XIOErrorHandler, XSetIOErrorHandler, (XIOErrorHandler handler), (handler))
QEL_FROM_LIBRARY(kX11, void, XSetIOErrorExitHandler,
                 (Display * display, XIOErrorExitHandler handler, void* data),
                 (display, handler, data))
