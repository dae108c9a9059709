/*
 * Turns parsed options into a backend and a native build; the build choice asks the backend choice
 * first, so a window run never goes to the headless build.
 */
#include "session/backend_choice.h"

namespace qel::io {

BackendKind ChooseBackend(const Options& options, Host host) {
  if (host == Host::kPage) return BackendKind::kWeb;
  return options.headless ? BackendKind::kHeadless : BackendKind::kWindow;
}

NativeBuild ChooseNativeBuild(const std::optional<Options>& options) {
  // Only Action::Run qualifies, so help, version and the list of MIDI ports go to the whole build.
  const bool light = options && options->action == Action::Run &&
                     ChooseBackend(*options, Host::kNative) == BackendKind::kHeadless &&
                     options->video.empty() && !options->midi_out && !options->midi_in &&
                     options->follow == Follow::kNone && !options->osc_in && !options->osc_out;
  return light ? NativeBuild::kHeadless : NativeBuild::kWhole;
}

}  // namespace qel::io
