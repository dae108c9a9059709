// ALSA's library writes its complaints on standard error, a line for each step of a sound card
// or a sequencer it does not find ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM
// default"); the program says itself what went wrong, once and clearly. From the first call on,
// they go nowhere.
#pragma once

namespace qel::io {

void QuietAlsa();

}  // namespace qel::io
