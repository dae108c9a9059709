/*
 * Picks the backend from the options, and the native build from that backend, so both follow one
 * decision.
 */
#include "session/backend_choice.h"

namespace qel::platform {

Backend ChooseBackend(const Options& options, Host host) {
  if (host == Host::kPage) return Backend::kWeb;
  return options.headless ? Backend::kHeadless : Backend::kWindow;
}

NativeBuild ChooseNativeBuild(const std::optional<Options>& options) {
  // Help, version and port listing take the whole build, even with --headless.
  const bool light = options && options->action == Action::Run &&
                     ChooseBackend(*options, Host::kNative) == Backend::kHeadless &&
                     options->video.empty() && !options->midi_out;
  return light ? NativeBuild::kHeadless : NativeBuild::kWhole;
}

}  // namespace qel::platform
