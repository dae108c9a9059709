// Writing a file in one go: the bytes go to a new temporary file beside the target, which is
// renamed over the target only when every byte is written, so a failure never leaves a partial
// file and never touches what was there.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qel::platform {

// False on any failure, with the target left as it was.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace qel::platform
