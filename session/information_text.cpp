#include "session/information_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "session/exit_status.h"

namespace qel::io {

int AnswerAtOnce(Action action) {
  // Flushed here: a failed write shows only then, and the status must tell it.
  if (std::fputs(InformationText(action).c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "qel30g8: cannot write the %s to standard output: %s\n",
               action == Action::ShowHelp ? "usage" : "version", std::strerror(errno));
  return kOutputFailedStatus;
}

}  // namespace qel::io
