// Screens as PNG files: 8-bit indexed, the 16 VGA colours as the palette, the same bytes for the
// same screen (no time stamp).
#pragma once

#include <optional>
#include <string>

#include "platform/screen.h"

namespace qel::platform {

// Writes the snapshot's pixels; false (and no file left behind) when it cannot.
bool WritePng(const Snapshot& snapshot, const std::string& path);
// Reads an indexed PNG back into width, height and pixels (no text grid); nullopt when the file
// is missing, damaged or not an indexed image.
std::optional<Snapshot> ReadPng(const std::string& path);

}  // namespace qel::platform
