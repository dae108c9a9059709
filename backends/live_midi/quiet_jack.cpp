/*
 * Replaces JACK's process-wide error and info callbacks with one that discards the text.
 */
#include "backends/live_midi/quiet_jack.h"

#include <jack/jack.h>

namespace qel::io {
namespace {

void DropJackText(const char*) {}

}  // namespace

void QuietJack() {
  jack_set_error_function(DropJackText);
  jack_set_info_function(DropJackText);
}

}  // namespace qel::io
