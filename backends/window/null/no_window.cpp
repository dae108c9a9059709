// The headless program has no window: the launcher sends every window run to the whole program.
#include "backends/common/backends.h"

namespace qel::io {

std::unique_ptr<System> MakeSdlSystem(const RunInputs&, std::string* error) {
  if (error) *error = "this program has no window; start qel30g8";
  return nullptr;
}

}  // namespace qel::io
