// QELTITLE: the title picture. A strange attractor grows in the 16 VGA colours under the product
// title, for about four seconds or until a key, a click or the window is closed or lost. It ends
// at once when the main program runs headless (QEL_TITLE_HEADLESS) or when no window can be
// opened. Kept small on purpose: the file must fit its fixed size.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "backends/window/lost_window.h"
#include "backends/window/sharp_scaler.h"
#include "backends/window/window_icon.h"
#include "machine/title_picture.h"
#include "machine/vga_palette.h"

namespace {

using qel::io::TitlePicture;
constexpr int kWidth = TitlePicture::kWidth;
constexpr int kHeight = TitlePicture::kHeight;
constexpr int kFrame_ms = 16;

Uint32 g_argb[kWidth * kHeight];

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

  SDL_Rect usable{0, 0, kWidth, kHeight + qel::io::kWindowFrameAllowance_px};
  SDL_GetDisplayUsableBounds(0, &usable);
  const qel::io::PixelSize size =
      qel::io::FirstWindowSize({kWidth, kHeight}, {usable.w, usable.h});
  SDL_Window* window = SDL_CreateWindow("The Zelvarine", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.w, size.h, 0);
  if (window) qel::io::SetWindowIcon(window);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  // After the renderer, which may make the window anew. A window lost from outside ends the
  // title as a key would, there and then: tidying it away would wait for a display's notice
  // that a window that is gone never gets, or ask a display that is gone.
  if (renderer) qel::io::CatchLostWindow(window, qel::io::WhenLost::kEndNow);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (texture) {
    qel::io::SharpScaler scaler(renderer);  // gone with this block, before the renderer
    static TitlePicture picture;  // made here: a headless run never pays for it
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      Uint32 elapsed = SDL_GetTicks() - start;
      if (elapsed >= TitlePicture::kShow_ms || WantsToEnd()) break;
      picture.Grow(elapsed < TitlePicture::kGrow_ms ? TitlePicture::kPointsPerFrame : 0);
      const uint8_t* pixels = picture.pixels();
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const qel::io::Rgb& rgb = qel::io::kVgaPalette[pixels[i]];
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
