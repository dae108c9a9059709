// The title of the window or of the page's tab: what runs (or for a few seconds what was just
// saved) and what goes on. The same words without the program's name are what the window's full
// screen shows in the window itself.
#pragma once

#include <string>
#include <string_view>

namespace qel::platform {

struct TitleParts {
  std::string_view generator;  // empty before the first drawing
  std::string_view message;    // a recent announcement: shown instead of the generator
  bool paused = false;
  bool recording = false;  // a recording (W) is open
  bool capturing_sound = false;
  bool muted = false;
  bool replaying = false;  // a journal given to --replay plays
  std::string_view midi_out;  // the port live MIDI out goes to; empty: off
};

// "Hopalong - paused - recording", "saved qel-shot-003.png - recording"; empty when nothing is
// to be said.
std::string StatusText(const TitleParts& parts);

// "The Zelvarine - Hopalong - paused - recording",
// "The Zelvarine - saved qel-shot-003.png - recording",
// "The Zelvarine - Mira - MIDI out to The Zelvarine".
std::string RunTitleText(const TitleParts& parts);

}  // namespace qel::platform
