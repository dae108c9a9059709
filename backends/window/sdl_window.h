// The window that shows the emulated screen: at first the largest size of its shape that fits
// the display, sharply scaled to any size it is given, full screen on request.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/window/sharp_scaler.h"
#include "backends/window/surface_painter.h"
#include "machine/screen.h"

namespace qel::io {

class SdlWindow {
 public:
  // SDL's video must be initialised. nullptr with a message in *error when no window opens.
  static std::unique_ptr<SdlWindow> Open(const std::string& title, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the screen's shown page; the window appears with the first picture. An unchanged
  // picture is not drawn again unless the window asked for it (exposed, resized). A window lost
  // from outside (WindowLost) is left alone by this and every call below.
  void Present(const Screen& screen);
  void ToggleFullScreen();
  void SetTitle(const std::string& title);
  void Hide();
  // What goes on, shown in full screen (where the title cannot be seen) beside the picture, and
  // with may_cover_picture over a corner of it where no bar holds it. Empty: nothing.
  void SetFeedback(const std::string& text, bool may_cover_picture);
  void Invalidate() { invalid_ = true; }

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer), scaler_(std::make_unique<SharpScaler>(renderer)) {}

  // The picture is painted into the window's own pixels (SurfacePainter): no renderer composes
  // the whole window every frame. SDL allows only one of the two on a window, so the renderer is
  // destroyed for that; it is made again, for good, only for a window without pixels of its own.
  // False when none is made.
  bool UseRenderer(bool use);
  void Show();  // the first time only
  void DrawWithRenderer(const uint8_t* pixels, int width, int first, int last);
  void DrawFeedbackWithRenderer(PixelSize picture);
  bool full_screen() const;
  FeedbackText Feedback() const;

  SDL_Window* window_;
  SDL_Renderer* renderer_;               // nullptr while the window's own pixels are used
  std::unique_ptr<SharpScaler> scaler_;  // gone before the renderer
  SurfacePainter painter_;
  bool surface_works_ = true;  // until the window turns out to have no pixels
  std::vector<SurfacePainter::RowChange> changes_;
  SDL_Texture* texture_ = nullptr;
  int texture_height_ = 0;
  bool shown_ = false;
  bool invalid_ = true;
  std::vector<uint8_t> presented_;  // the colour indexes last shown
  std::vector<uint32_t> rgb_;       // the screen in the texture's pixel format
  std::string feedback_;
  bool feedback_may_cover_ = false;
  std::vector<SDL_Rect> ink_rects_;
};

}  // namespace qel::io
