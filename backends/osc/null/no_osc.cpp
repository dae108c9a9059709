// The headless program has no OSC: the launcher sends every run with --osc-in or --osc-out to the
// whole program, which has liblo.
#include "backends/osc/osc.h"

namespace qel::io {

std::unique_ptr<OscIn> MakeOscIn(const OscEndpoint&, std::string* error) {
  *error = "this program has no OSC; start qel30g8";
  return nullptr;
}

std::unique_ptr<OscOut> MakeOscOut(const OscEndpoint&, std::string* error) {
  *error = "this program has no OSC; start qel30g8";
  return nullptr;
}

}  // namespace qel::io
