// QELTITLE: the title picture. A strange attractor grows in the 16 VGA colours under the product
// title, for about four seconds or until a key, a click or the window is closed. It ends at once
// when the main program runs headless (QEL_TITLE_HEADLESS) or when no window can be opened. Kept
// small on purpose: the file must fit its fixed size.
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/sdl/sharp_scaler.h"
#include "platform/sdl/window_icon.h"
#include "platform/vga_palette.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr Uint32 kShow_ms = 4000;
constexpr Uint32 kGrow_ms = 2200;        // the picture fills in over this time, then stays
constexpr int kPointsPerFrame = 60000;
constexpr int kFrame_ms = 16;

// Density ramp: deep blue through violet and red to yellow and white.
using qel::platform::kBlue, qel::platform::kBrown, qel::platform::kDarkGrey,
    qel::platform::kLightBlue, qel::platform::kLightMagenta, qel::platform::kLightRed,
    qel::platform::kMagenta, qel::platform::kRed, qel::platform::kWhite, qel::platform::kYellow;
constexpr uint8_t kRamp[] = {kBlue, kLightBlue, kMagenta, kLightMagenta, kRed, kLightRed, kBrown,
                             kYellow, kWhite};
constexpr int kRampSize = sizeof kRamp;

uint8_t g_pixels[kWidth * kHeight];
uint16_t g_hits[kWidth * kHeight];
Uint32 g_argb[kWidth * kHeight];

// A Peter de Jong map: x' = sin(a y) - cos(b x), y' = sin(c x) - cos(d y), fitted into the area
// below the title.
struct Attractor {
  static constexpr int kTop = 100;
  double a = 1.4, b = -2.3, c = 2.4, d = -2.1;
  double x = 0.1, y = 0.1;
  double scale = 1, left = 0, top = 0;

  void Step() {
    double nx = std::sin(a * y) - std::cos(b * x);
    y = std::sin(c * x) - std::cos(d * y);
    x = nx;
  }

  void Fit() {
    double x0 = 9, x1 = -9, y0 = 9, y1 = -9;
    for (int i = 0; i < 200000; ++i) {
      Step();
      x0 = x < x0 ? x : x0;
      x1 = x > x1 ? x : x1;
      y0 = y < y0 ? y : y0;
      y1 = y > y1 ? y : y1;
    }
    const double w = kWidth - 40, h = kHeight - kTop - 12;
    scale = w / (x1 - x0) < h / (y1 - y0) ? w / (x1 - x0) : h / (y1 - y0);
    left = (kWidth - (x1 - x0) * scale) / 2 - x0 * scale;
    top = kTop + (kHeight - kTop - (y1 - y0) * scale) / 2 - y0 * scale;
  }

  void Grow(int points) {
    for (int i = 0; i < points; ++i) {
      Step();
      int px = int(left + x * scale);
      int py = int(top + y * scale);
      if (px < 0 || px >= kWidth || py < kTop || py >= kHeight) continue;
      uint16_t& hits = g_hits[py * kWidth + px];
      if (hits < 65535) ++hits;
      // Colour by the logarithm of how often the point was hit: white from about 4000 hits.
      int bits = 0;
      for (unsigned n = hits; n > 0; n >>= 1) ++bits;
      int level = (bits - 1) * (kRampSize - 1) / 12;
      g_pixels[py * kWidth + px] = kRamp[level < kRampSize ? level : kRampSize - 1];
    }
  }
};

// Text in the 8x16 font, each font pixel a scale x scale block, with a shadow.
void DrawText(const char* text, int x, int y, int scale, uint8_t colour, uint8_t shadow) {
  for (int pass = 0; pass < 2; ++pass) {
    int offset = pass == 0 ? scale / 2 + 1 : 0;
    uint8_t c = pass == 0 ? shadow : colour;
    for (int i = 0; text[i]; ++i) {
      const auto& glyph = qel::platform::kFont8x16[uint8_t(text[i])];
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col) {
          if (!(glyph[row] & (0x80 >> col))) continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              int px = x + offset + (i * 8 + col) * scale + dx;
              int py = y + offset + row * scale + dy;
              if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) g_pixels[py * kWidth + px] = c;
            }
        }
    }
  }
}

int TextWidth(const char* text, int scale) {
  int n = 0;
  while (text[n]) ++n;
  return n * 8 * scale;
}

bool WantsToEnd() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN)
      return true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
  }
  return false;
}

}  // namespace

int main() {
  if (std::getenv("QEL_TITLE_HEADLESS")) return 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;  // no display: nothing to show
  // SDL's stand-ins for a missing display show nothing either, unless asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!driver || ((!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
                  !(asked && !std::strcmp(asked, driver)))) {
    SDL_Quit();
    return 0;
  }

  SDL_Rect usable{0, 0, kWidth, kHeight + qel::platform::kWindowFrameAllowance_px};
  SDL_GetDisplayUsableBounds(0, &usable);
  const qel::platform::PixelSize size =
      qel::platform::FirstWindowSize({kWidth, kHeight}, {usable.w, usable.h});
  SDL_Window* window = SDL_CreateWindow("The Zelvarine", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.w, size.h, 0);
  if (window) qel::platform::SetWindowIcon(window);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (texture) {
    qel::platform::SharpScaler scaler(renderer);  // gone with this block, before the renderer
    Attractor attractor;
    attractor.Fit();
    const char* title = "The Zelvarine";
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      Uint32 elapsed = SDL_GetTicks() - start;
      if (elapsed >= kShow_ms || WantsToEnd()) break;
      if (elapsed < kGrow_ms) attractor.Grow(kPointsPerFrame);
      DrawText(title, (kWidth - TextWidth(title, 4)) / 2, 20, 4, kYellow, kDarkGrey);
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const qel::platform::Rgb& rgb = qel::platform::kVgaPalette[g_pixels[i]];
        g_argb[i] = 0xFF000000u | Uint32(rgb.r) << 16 | Uint32(rgb.g) << 8 | rgb.b;
      }
      SDL_UpdateTexture(texture, nullptr, g_argb, kWidth * 4);
      scaler.Draw(texture, {kWidth, kHeight});
      SDL_RenderPresent(renderer);
      SDL_Delay(kFrame_ms);
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
