// The window backend.
#include "platform/backends.h"

namespace qel::platform {

std::unique_ptr<System> MakeSdlSystem(const Options&, std::string* error) {
  if (error) *error = "the window backend is not available yet";
  return nullptr;
}

}  // namespace qel::platform
