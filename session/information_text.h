// What --help and --version print, the same from whichever program answers them.
#pragma once

#include <string>

#include "session/command_line.h"
#include "session/version.h"

namespace qel::platform {

// The usage or the version line, for an action other than a run.
inline std::string InformationText(Action action) {
  return action == Action::ShowHelp ? UsageText() : VersionLine() + "\n";
}

}  // namespace qel::platform
