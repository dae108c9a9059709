// The window that shows the emulated screen: the largest integer scale that fits, letterboxed
// when resized, full screen on request.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace qel::platform {

class SdlWindow {
 public:
  // SDL's video must be initialised. nullptr with a message in *error when no window opens.
  static std::unique_ptr<SdlWindow> Open(const std::string& title, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the screen's shown page; the window appears with the first picture. An unchanged
  // picture is not drawn again unless the window asked for it (exposed, resized).
  void Present(const Screen& screen);
  void ToggleFullScreen();
  void SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
  void Invalidate() { invalid_ = true; }

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_height_ = 0;
  bool shown_ = false;
  bool invalid_ = true;
  std::vector<uint8_t> presented_;  // the colour indexes last shown
  std::vector<uint32_t> rgb_;       // the screen in the texture's pixel format
};

// Where a picture of width x height goes in an output of out_w x out_h: centred, the largest
// integer scale that fits, or scaled down to fit when even scale 1 does not.
SDL_Rect LetterboxRect(int width, int height, int out_w, int out_h);
// The largest integer scale at which a width x height picture and its window frame fit.
int FittingScale(int width, int height, int usable_w, int usable_h);

}  // namespace qel::platform
