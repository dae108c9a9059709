/*
 * Puts the program's version and build commit into one line.
 */
#include "session/version.h"

namespace qel::io {

std::string VersionLine() {
  return "qel30g8 " + std::string(kProgramVersion) + " (" + std::string(BuildCommit()) + ")";
}

}  // namespace qel::io
