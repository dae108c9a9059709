// The title of the window or of the page's tab: what runs (or for a few seconds what was just
// saved) and what goes on. The same words without the program's name are what the window's full
// screen shows in the window itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "machine/announcement.h"

namespace qel::io {

struct TitleParts {
  std::string_view generator;  // empty before the first drawing
  std::string_view message;    // a recent announcement: shown instead of the generator
  bool paused = false;
  bool recording = false;  // a recording (W) is open
  bool capturing_sound = false;
  bool muted = false;
  bool replaying = false;      // a journal given to --replay plays
  std::string_view tuning;     // the tuning's name; empty: none
  std::string_view midi_out;   // the port live MIDI out goes to; empty: off
  std::string_view midi_in;    // the port MIDI in comes from; empty: off
  bool midi_learning = false;  // MIDI learn waits for a key and a control
};

// "Hopalong - paused - recording", "saved qel-shot-003.png - recording", "Mira - tuned to
// 19-edo.scl"; empty when nothing is to be said.
std::string StatusText(const TitleParts& parts);

// A folder as the title names it: below home as "~/..." (home itself "~"), others whole.
std::string FolderShown(const std::filesystem::path& folder, const std::filesystem::path& home);

// The announcement's brief words with the folder its files went to, for a user who sees no
// standard error: "saved TXT2MIDI.000 in ~/.local/share/qel30g8". As they are when it names none.
std::string BriefInFolder(const Announcement& said, const std::filesystem::path& home);

// "The Zelvarine - Hopalong - paused - recording",
// "The Zelvarine - saved qel-shot-003.png - recording",
// "The Zelvarine - Mira - MIDI out to The Zelvarine",
// "The Zelvarine - Mira - tuned to 19-edo.scl",
// "The Zelvarine - Mira - MIDI in from The Zelvarine in - MIDI learn".
std::string RunTitleText(const TitleParts& parts);

}  // namespace qel::io
