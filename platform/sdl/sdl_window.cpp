/*
 * Opens a hidden window with its renderer, then turns pages of colour indexes into ARGB pixels in
 * a streaming texture and draws that. Present keeps a copy of the indexes it last showed and
 * compares each new page with it, so only the span of changed rows is converted and uploaded. The
 * invalid_ flag, set by a new texture or a full-screen switch, overrides the comparison and forces
 * a whole picture.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <array>

#include "platform/sdl/lost_window.h"
#include "platform/sdl/window_icon.h"
#include "platform/vga_palette.h"

namespace qel::platform {
namespace {

// Opaque alpha on top, then red, green and blue: a colour (0xAA, 0x55, 0x00) becomes 0xFFAA5500,
// as the texture's ARGB8888 format needs.
constexpr std::array<uint32_t, 16> MakeArgbPalette() {
  std::array<uint32_t, 16> argb{};
  for (size_t i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | uint32_t(kVgaPalette[i].r) << 16 | uint32_t(kVgaPalette[i].g) << 8 |
              kVgaPalette[i].b;
  return argb;
}
constexpr std::array<uint32_t, 16> kArgbPalette = MakeArgbPalette();

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, std::string* error) {
  const PixelSize picture{Screen::kWidth, Screen::kMaxHeight};
  // Preset to the picture and its frame allowance, because the result of the bounds query is not
  // checked.
  SDL_Rect usable{0, 0, picture.w, picture.h + kWindowFrameAllowance_px};
  SDL_GetDisplayUsableBounds(0, &usable);
  const PixelSize size = FirstWindowSize(picture, {usable.w, usable.h});
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                       size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, Screen::kWidth / 2, Screen::kMaxHeight / 2);
  SetWindowIcon(window);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // Software drawing is the fallback where no accelerated renderer can be made.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  CatchLostWindow(window);
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

SdlWindow::~SdlWindow() {
  // The texture belongs to the renderer and the renderer to the window, so they go in that order.
  if (texture_) SDL_DestroyTexture(texture_);
  scaler_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SettleLostWindow();
}

void SdlWindow::Present(const Screen& screen) {
  const int width = screen.width();
  const int height = screen.height();
  const size_t count = size_t(width) * height;
  const uint8_t* pixels = screen.shown_pixels();
  // A screen mode with another height needs a new texture. Its contents are undefined, so every
  // row has to be uploaded.
  if (!texture_ || texture_height_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    texture_height_ = height;
    invalid_ = true;
    // The next Present finds no texture and tries again.
    if (!texture_) return;
  }
  // Only the rows that differ from the ones presented are converted and uploaded; comparing costs
  // far less, and waits for a key change nothing at all.
  int first = 0, last = height - 1;
  if (!invalid_ && presented_.size() == count) {
    auto same = [&](int y) {
      const uint8_t* row = pixels + size_t(y) * width;
      return std::equal(row, row + width, presented_.begin() + size_t(y) * width);
    };
    while (first < height && same(first)) ++first;
    // Beyond this point row first is known to differ, which is what stops the upward search for
    // last without a bounds test.
    if (first == height) return;
    while (same(last)) --last;
  }
  presented_.resize(count);
  std::copy(pixels + size_t(first) * width, pixels + size_t(last + 1) * width,
            presented_.begin() + size_t(first) * width);
  invalid_ = false;
  rgb_.resize(count);
  for (size_t i = size_t(first) * width; i < size_t(last + 1) * width; ++i) {
    rgb_[i] = kArgbPalette[pixels[i] & 15];
  }
  // One band covers everything from the first to the last changed row, unchanged rows between
  // included: changes in rows 10 and 12 upload 3 rows, starting at pixel 10 * width.
  const SDL_Rect rows{0, first, width, last - first + 1};
  SDL_UpdateTexture(texture_, &rows, rgb_.data() + size_t(first) * width,
                    width * int(sizeof(uint32_t)));

  scaler_->Draw(texture_, {width, height});
  SDL_RenderPresent(renderer_);
  // Shown only after a picture has been presented, so the window does not come up empty.
  if (!shown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
  }
}

void SdlWindow::ToggleFullScreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  invalid_ = true;
}

}  // namespace qel::platform
