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

std::string FreeNumberedStem(std::string_view stem,
                             std::initializer_list<std::string_view> endings) {
  for (int number = 0; number <= 999; ++number) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    const std::string name = std::string(stem) + "-" + digits;
    // Only a name known to be absent is free: one that cannot be looked at may be a capture.
    bool free = true;
    for (std::string_view ending : endings) {
      std::error_code error;
      free = free && std::filesystem::symlink_status(name + std::string(ending), error).type() ==
                         std::filesystem::file_type::not_found;
    }
    if (free) return name;
  }
  return {};
}

std::string SaveScreenshot(const Screen& screen) {
  const std::string stem = FreeNumberedStem("qel-shot", {".png"});
  if (stem.empty()) {
    std::fprintf(stderr,
                 "qel30g8: no free name for a screenshot (qel-shot-000.png to qel-shot-999.png)\n");
    return {};
  }
  const std::string name = stem + ".png";
  return WriteScreenshot(screen.Capture(), name) ? name : std::string();
}

}  // namespace qel::platform
