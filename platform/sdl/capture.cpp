#include "platform/sdl/capture.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/shared/screen_files.h"

namespace qel::platform {

CaptureKey CaptureKeyOf(SDL_Keycode key, uint16_t modifiers) {
  if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return CaptureKey::kNone;
  if (key == SDLK_F5) return CaptureKey::kScreenshot;
  if (key == SDLK_F6) return CaptureKey::kSound;
  return CaptureKey::kNone;
}

std::string FreeNumberedName(std::string_view stem, std::string_view ending) {
  for (int number = 0; number <= 999; ++number) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    std::string name = std::string(stem) + "-" + digits + std::string(ending);
    std::error_code error;
    // Only a name known to be absent is free: one that cannot be looked at may be a capture.
    if (std::filesystem::symlink_status(name, error).type() ==
        std::filesystem::file_type::not_found)
      return name;
  }
  return {};
}

void SaveScreenshot(const Screen& screen) {
  const std::string name = FreeNumberedName("qel-shot", ".png");
  if (name.empty()) {
    std::fprintf(stderr,
                 "qel30g8: no free name for a screenshot (qel-shot-000.png to qel-shot-999.png)\n");
    return;
  }
  if (WriteScreenshot(screen.Capture(), name))
    std::fprintf(stderr, "qel30g8: screenshot saved to %s\n", name.c_str());
}

}  // namespace qel::platform
