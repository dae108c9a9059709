#include "backends/window/sdl_window.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "backends/window/lost_window.h"
#include "backends/window/window_icon.h"
#include "machine/vga_palette.h"

namespace qel::io {
namespace {

constexpr std::array<uint32_t, 16> MakeArgbPalette() {
  std::array<uint32_t, 16> argb{};
  for (size_t i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | uint32_t(kVgaPalette[i].r) << 16 | uint32_t(kVgaPalette[i].g) << 8 |
              kVgaPalette[i].b;
  return argb;
}
constexpr std::array<uint32_t, 16> kArgbPalette = MakeArgbPalette();

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, std::string* error) {
  const PixelSize picture{Screen::kWidth, Screen::kMaxHeight};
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
  // The window's own pixels are to be the system's, sent only where they changed; left to
  // itself SDL may back them with a renderer of its own, which would compose the whole window
  // each time and keep ours from being made again.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_Renderer* renderer = CreateRenderer(window);
  if (!renderer) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  CatchLostWindow(window);
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

SdlWindow::~SdlWindow() {
  // Ending what the window holds on a display that is gone would ask that display: all of it
  // goes with the process instead.
  if (DisplayLost()) {
    (void)scaler_.release();
    return;
  }
  UseRenderer(false);
  ReadyLostWindowForDestroy();
  SDL_DestroyWindow(window_);
  SettleLostWindow();
}

void SdlWindow::Present(const Screen& screen) {
  if (WindowLost()) return;
  const int width = screen.width();
  const int height = screen.height();
  const size_t count = size_t(width) * height;
  const uint8_t* pixels = screen.shown_pixels();
  if (surface_works_ == (renderer_ != nullptr) && !UseRenderer(!surface_works_)) return;
  if (renderer_ && (!texture_ || texture_height_ != height)) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    texture_height_ = height;
    invalid_ = true;
    if (!texture_) return;
  }
  // Only what differs from the picture presented is made again; comparing costs far less, and
  // waits for a key change nothing at all.
  const bool whole = invalid_ || presented_.size() != count;
  changes_.clear();
  for (int y = 0; y < height && !whole; ++y) {
    const uint8_t* row = pixels + size_t(y) * width;
    const uint8_t* old = presented_.data() + size_t(y) * width;
    if (std::memcmp(row, old, size_t(width)) == 0) continue;  // the common case, at memory speed
    int x1 = 0, x2 = width - 1;
    while (row[x1] == old[x1]) ++x1;
    while (row[x2] == old[x2]) --x2;
    changes_.push_back({y, x1, x2});
  }
  if (!whole && changes_.empty()) return;
  const int first = whole ? 0 : changes_.front().y, last = whole ? height - 1 : changes_.back().y;
  presented_.resize(count);
  std::copy(pixels + size_t(first) * width, pixels + size_t(last + 1) * width,
            presented_.begin() + size_t(first) * width);
  invalid_ = false;
  if (renderer_) {
    DrawWithRenderer(pixels, width, first, last);
    Show();
    return;
  }
  // Pixels sent to a window not yet on the screen would be lost: it is shown first (SDL waits
  // for that), and whatever is lost after that comes back with the exposure.
  Show();
  if (painter_.Paint(window_, pixels, {width, height}, changes_, whole, Feedback())) return;
  surface_works_ = false;  // the renderer takes over from the next picture on
  invalid_ = true;
}

void SdlWindow::SetTitle(const std::string& title) {
  if (!WindowLost()) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::Hide() {
  // SDL would wait for the display to say the window is unmapped, which a window that is gone
  // never hears: the run would hang.
  if (!WindowLost()) SDL_HideWindow(window_);
}

void SdlWindow::Show() {
  if (shown_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  shown_ = true;
}

void SdlWindow::DrawWithRenderer(const uint8_t* pixels, int width, int first, int last) {
  const int height = texture_height_;
  rgb_.resize(size_t(width) * height);
  for (size_t i = size_t(first) * width; i < size_t(last + 1) * width; ++i) {
    rgb_[i] = kArgbPalette[pixels[i] & 15];
  }
  const SDL_Rect rows{0, first, width, last - first + 1};
  SDL_UpdateTexture(texture_, &rows, rgb_.data() + size_t(first) * width,
                    width * int(sizeof(uint32_t)));

  scaler_->Draw(texture_, {width, height});
  DrawFeedbackWithRenderer({width, height});
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::full_screen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

FeedbackText SdlWindow::Feedback() const {
  // A window with its title in sight says it there only.
  if (!full_screen()) return {};
  return {feedback_, feedback_may_cover_};
}

void SdlWindow::SetFeedback(const std::string& text, bool may_cover_picture) {
  if (text == feedback_ && may_cover_picture == feedback_may_cover_) return;
  feedback_ = text;
  feedback_may_cover_ = may_cover_picture;
  if (full_screen()) invalid_ = true;  // painted with the next picture
}

void SdlWindow::DrawFeedbackWithRenderer(PixelSize picture) {
  const FeedbackText feedback = Feedback();
  if (feedback.text.empty()) return;
  PixelSize output;
  if (SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) return;
  const FeedbackPlan plan = PlanFeedback(output, PlanScaling(picture, output).target, feedback.text,
                                         feedback.may_cover_picture);
  if (plan.lines.empty()) return;
  const SDL_Rect box{plan.box.x, plan.box.y, plan.box.w, plan.box.h};
  SDL_SetRenderDrawColor(renderer_, kFeedbackPaper_rgb, kFeedbackPaper_rgb, kFeedbackPaper_rgb,
                         255);
  SDL_RenderFillRect(renderer_, &box);
  // Each row's runs of lit pixels as one rectangle.
  const std::vector<uint8_t> ink = FeedbackInk(plan);
  ink_rects_.clear();
  for (int y = 0; y < box.h; ++y) {
    for (int x = 0; x < box.w;) {
      if (!ink[size_t(y) * box.w + x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < box.w && ink[size_t(y) * box.w + end]) ++end;
      ink_rects_.push_back({box.x + x, box.y + y, end - x, 1});
      x = end;
    }
  }
  SDL_SetRenderDrawColor(renderer_, kFeedbackInk_rgb, kFeedbackInk_rgb, kFeedbackInk_rgb, 255);
  SDL_RenderFillRects(renderer_, ink_rects_.data(), int(ink_rects_.size()));
}

bool SdlWindow::UseRenderer(bool use) {
  invalid_ = true;
  if (use) {
    renderer_ = CreateRenderer(window_);
    if (renderer_) scaler_ = std::make_unique<SharpScaler>(renderer_);
    return renderer_ != nullptr;
  }
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_height_ = 0;
  scaler_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  return true;
}

void SdlWindow::ToggleFullScreen() {
  if (WindowLost()) return;
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  invalid_ = true;
}

}  // namespace qel::io
