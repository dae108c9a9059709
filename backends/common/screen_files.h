// Writing what a screen shows: a PNG or a text dump, each whole or not at all. A failure is said on
// standard error, returns false and the run goes on.
#pragma once

#include <string>

#include "machine/screen.h"

namespace qel::io {

bool WriteScreenshot(const Snapshot& snapshot, const std::string& path);
bool WriteTextDump(const Snapshot& snapshot, const std::string& path);

}  // namespace qel::io
