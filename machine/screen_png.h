// Screens as PNG files: 8-bit indexed, the 16 VGA colours as the palette, the same bytes for the
// same screen (no time stamp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/screen.h"

namespace qel::io {

// The PNG file's bytes for the snapshot's pixels; nullopt when the snapshot holds no image.
std::optional<std::string> EncodePng(const Snapshot& snapshot);
// Writes the snapshot's pixels as one whole output; false, with a message naming what the file
// is, when it cannot (what stood at path is then as it was).
bool WritePng(const Snapshot& snapshot, const std::string& path,
              std::string_view what = "screenshot");
// Reads an indexed PNG back into width, height and pixels (no text grid); nullopt when the file
// is missing, damaged or not an indexed image.
std::optional<Snapshot> ReadPng(const std::string& path);

}  // namespace qel::io
