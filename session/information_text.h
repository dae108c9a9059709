// What --help and --version print, the same from whichever program answers them.
#pragma once

#include <string>

#include "session/command_line.h"
#include "session/version.h"

namespace qel::io {

// --help and --version: answered by whichever program reads the command line first.
inline bool AnsweredAtOnce(Action action) {
  return action == Action::ShowHelp || action == Action::ShowVersion;
}

// The usage or the version line, for an action answered at once.
inline std::string InformationText(Action action) {
  return action == Action::ShowHelp ? UsageText() : VersionLine() + "\n";
}

// Writes that answer on standard output; the exit status: 0, or kOutputFailedStatus (said on
// standard error) when it could not be written, to a full disk say.
int AnswerAtOnce(Action action);

}  // namespace qel::io
