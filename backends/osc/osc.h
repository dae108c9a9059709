// OSC in and out over UDP through liblo; the headless-only build has neither (null/).
#pragma once

#include <memory>
#include <string>

#include "backends/common/osc_link.h"
#include "session/command_line.h"

namespace qel::io {

// Listens on the endpoint (bound to its host's address alone); nullptr with a message naming it
// when it cannot.
std::unique_ptr<OscIn> MakeOscIn(const OscEndpoint& where, std::string* error);
// Sends to the endpoint; nullptr with a message when its host has no address.
std::unique_ptr<OscOut> MakeOscOut(const OscEndpoint& where, std::string* error);

}  // namespace qel::io
