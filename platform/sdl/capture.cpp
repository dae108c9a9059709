#include "platform/sdl/capture.h"

#include <cstdio>
#include <optional>
#include <filesystem>
#include <system_error>

#include "platform/files/output_file.h"
#include "platform/png_io.h"

namespace qel::platform {

CaptureKey CaptureKeyOf(SDL_Keycode key, uint16_t modifiers) {
  struct Row {
    SDL_Keycode key;
    CaptureKey capture;
  };
  static constexpr Row kRows[] = {
      {SDLK_F5, CaptureKey::kScreenshot},
      {SDLK_F6, CaptureKey::kSound},
      {SDLK_F9, CaptureKey::kMute},
  };
  if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return CaptureKey::kNone;
  for (const Row& row : kRows)
    if (row.key == key) return row.capture;
  return CaptureKey::kNone;
}

std::string FreeNumberedStem(std::string_view stem,
                             std::initializer_list<std::string_view> endings) {
  for (int number = 0; number <= kLastNumberedName; ++number) {
    const std::string name = NumberedName(stem, number, "");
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
  // The name free now; it is settled when the file is complete, in case another program took it.
  const std::optional<std::string> png = EncodePng(screen.Capture());
  OutputFile file;
  if (!file.Open(stem + ".png", "screenshot")) return {};
  if (!png) file.FailBecause("the screen could not be encoded");
  if (!file.Write(png.value_or(""))) return {};
  return CommitUnderFreeName(file, "qel-shot", ".png");
}

}  // namespace qel::platform
