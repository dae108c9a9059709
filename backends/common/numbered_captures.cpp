#include "backends/common/numbered_captures.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "files/output_file.h"
#include "machine/screen_png.h"

namespace qel::io {

std::string FreeNumberedStem(std::string_view stem,
                             std::initializer_list<std::string_view> endings) {
  for (int number = 0; number <= kLastNumberedName; ++number) {
    std::string name = NumberedName(stem, number, "");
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

std::string FreeNumberedStemOrSay(std::string_view stem,
                                  std::initializer_list<std::string_view> endings,
                                  std::string_view what) {
  std::string free = FreeNumberedStem(stem, endings);
  if (free.empty()) {
    const std::string ending(*endings.begin());
    std::fprintf(stderr, "qel30g8: no free name for a %.*s (%s to %s)\n", int(what.size()),
                 what.data(), (NumberedName(stem, 0, "") + ending).c_str(),
                 (NumberedName(stem, kLastNumberedName, "") + ending).c_str());
  }
  return free;
}

std::string SaveScreenshot(const Screen& screen) {
  const std::string stem = FreeNumberedStemOrSay("qel-shot", {".png"}, "screenshot");
  if (stem.empty()) return {};
  // The name free now; it is settled when the file is complete, in case another program took it.
  const std::optional<std::string> png = EncodePng(screen.Capture());
  OutputFile file;
  if (!file.Open(stem + ".png", "screenshot")) return {};
  if (!png) file.FailBecause("the screen could not be encoded");
  if (!file.Write(png.value_or(""))) return {};
  return CommitUnderFreeName(file, "qel-shot", ".png");
}

}  // namespace qel::io
