/*
 * Replaces ALSA's error handler with one that discards every message it is given.
 */
#include "backends/common/quiet_alsa.h"

#include <alsa/asoundlib.h>

namespace qel::io {
namespace {

void DropAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsa() { snd_lib_error_set_handler(DropAlsaComplaint); }

}  // namespace qel::io
