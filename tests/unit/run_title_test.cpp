// What the window's or the page's title and standard error tell the user.
#include "backends/common/run_title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/announcement.h"

namespace qel::io {
namespace {

// The cases fix the order of the parts: the message if there is one, otherwise the generator, then
// replaying, paused, recording, capturing sound and muted. The tuning comes before MIDI out, MIDI
// out before MIDI in, and MIDI learn after that. A message also suppresses the one state it
// already tells: "recording to TXT2MIDI.000" is not followed by "recording", while "saved
// qel-shot-003.png" is.
TEST(RunTitle, SaysWhatRunsOrWhatWasJustSaved) {
  struct Case {
    TitleParts parts;
    std::string title;
  };
  // Designated initializers must follow the order in which TitleParts declares its fields, so a
  // new case has to name them in that order or it does not compile.
  const std::vector<Case> cases = {
      {{}, "The Zelvarine"},
      {{.generator = "Hopalong"}, "The Zelvarine - Hopalong"},
      {{.generator = "Mira", .paused = true}, "The Zelvarine - Mira - paused"},
      {{.generator = "KAM Torus", .recording = true}, "The Zelvarine - KAM Torus - recording"},
      {{.generator = "Julia",
        .paused = true,
        .recording = true,
        .capturing_sound = true,
        .muted = true},
       "The Zelvarine - Julia - paused - recording - capturing sound - muted"},
      {{.generator = "Mira", .message = "saved qel-shot-003.png"},
       "The Zelvarine - saved qel-shot-003.png"},
      {{.generator = "Mira", .message = "saved qel-shot-003.png", .recording = true},
       "The Zelvarine - saved qel-shot-003.png - recording"},
      {{.generator = "Mira", .message = "recording to TXT2MIDI.000", .recording = true},
       "The Zelvarine - recording to TXT2MIDI.000"},
      {{.message = "capturing sound to qel-sound-000.wav",
        .paused = true,
        .recording = true,
        .capturing_sound = true},
       "The Zelvarine - capturing sound to qel-sound-000.wav - paused - recording"},
      {{.message = "saved TXT2MIDI.000 and TXT2MIDI.000.mid"},
       "The Zelvarine - saved TXT2MIDI.000 and TXT2MIDI.000.mid"},
      {{.muted = true}, "The Zelvarine - muted"},
      {{.generator = "Ikeda", .paused = true, .replaying = true},
       "The Zelvarine - Ikeda - replaying - paused"},
      {{.message = "keys are ignored while replaying", .replaying = true},
       "The Zelvarine - keys are ignored while replaying"},
      {{.generator = "Mira", .muted = true, .midi_out = "The Zelvarine"},
       "The Zelvarine - Mira - muted - MIDI out to The Zelvarine"},
      {{.message = "MIDI out to midi-monitor:input", .midi_out = "midi-monitor:input"},
       "The Zelvarine - MIDI out to midi-monitor:input"},
      {{.generator = "Mira", .midi_out = "synth:input", .midi_in = "The Zelvarine in"},
       "The Zelvarine - Mira - MIDI out to synth:input - MIDI in from The Zelvarine in"},
      {{.message = "MIDI in from keyboard:out", .midi_in = "keyboard:out"},
       "The Zelvarine - MIDI in from keyboard:out"},
      // The news of one port leaves the other's state said.
      {{.message = "MIDI in from keyboard:out",
        .midi_out = "synth:input",
        .midi_in = "keyboard:out"},
       "The Zelvarine - MIDI in from keyboard:out - MIDI out to synth:input"},
      {{.generator = "Mira", .tuning = "19-edo.scl", .midi_out = "synth:input"},
       "The Zelvarine - Mira - tuned to 19-edo.scl - MIDI out to synth:input"},
      {{.message = "saved qel-shot-000.png", .paused = true, .tuning = "q.scl with k.kbm"},
       "The Zelvarine - saved qel-shot-000.png - paused - tuned to q.scl with k.kbm"},
      // The window's word for a tuning just chosen names it once.
      {{.message = "tuned to 31-edo.scl", .tuning = "31-edo.scl"},
       "The Zelvarine - tuned to 31-edo.scl"},
      {{.generator = "Ikeda", .paused = true, .midi_in = "kb", .midi_learning = true},
       "The Zelvarine - Ikeda - paused - MIDI in from kb - MIDI learn"},
      {{.message = "MIDI learn: press a key and move a control",
        .midi_in = "kb",
        .midi_learning = true},
       "The Zelvarine - MIDI learn: press a key and move a control - MIDI in from kb"},
      {{.message = "MIDI learn: cc 1 21 scale +1, saved qel-midi-map.txt", .midi_in = "kb"},
       "The Zelvarine - MIDI learn: cc 1 21 scale +1, saved qel-midi-map.txt - MIDI in from kb"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTitleText(c.parts), c.title) << c.title;
}

// The brief text has bare file names, the full text absolute paths, and the folder is filled only
// when the files share one.
TEST(Announcement, NamesTheFilesBrieflyAndByWholePaths) {
  // Relative names are expected to resolve against the working directory, which depends on where
  // the tests are started, so it is asked for at run time.
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string verb;
    std::vector<std::string> paths;
    Announcement said;
  };
  // Paths are compared after "." and ".." are worked out: /a/b.wav and /a/./b.mid share the folder
  // /a, and sub/../qel-sound-000.wav lies in the working directory, not in sub. Two names are
  // joined by "and"; with three, a comma separates the first two.
  const std::vector<Case> cases = {
      {"saved",
       {"qel-shot-003.png"},
       {"saved qel-shot-003.png", "saved " + here + "/qel-shot-003.png", here}},
      {"saved",
       {"TXT2MIDI.000", "TXT2MIDI.000.mid"},
       {"saved TXT2MIDI.000 and TXT2MIDI.000.mid",
        "saved " + here + "/TXT2MIDI.000 and " + here + "/TXT2MIDI.000.mid", here}},
      // Files in two folders: no one folder to name.
      {"saved",
       {"/a/b.wav", "/a/./b.mid", "c.txt"},
       {"saved b.wav, b.mid and c.txt", "saved /a/b.wav, /a/b.mid and " + here + "/c.txt", ""}},
      {"saved",
       {"/a/b.wav", "/a/./b.mid"},
       {"saved b.wav and b.mid", "saved /a/b.wav and /a/b.mid", "/a"}},
      {"capturing sound to",
       {"sub/../qel-sound-000.wav"},
       {"capturing sound to qel-sound-000.wav", "capturing sound to " + here + "/qel-sound-000.wav",
        here}},
  };
  for (const Case& c : cases) {
    // Several cases have the same verb, so the full text is what tells them apart in a failure.
    SCOPED_TRACE(c.said.full);
    const Announcement said = AnnounceFiles(c.verb, c.paths);
    EXPECT_EQ(said.brief, c.said.brief);
    EXPECT_EQ(said.full, c.said.full);
    EXPECT_EQ(said.folder, c.said.folder);
  }
}

// The window's title, all a user started from the menu sees, names the folder the files went
// to, home written as ~.
TEST(RunTitle, NamesTheFolderOfTheFilesWithHomeAsTilde) {
  struct Case {
    std::string brief, folder, home, said;
  };
  // Home is normalized before it is compared, so "/home/me/" and "/home/me/./" both turn
  // /home/me/x into ~/x. An empty or relative home shortens nothing, and neither does "/", which
  // would otherwise make ~/tmp/run out of /tmp/run. With no folder, the brief text stays as it is,
  // without an "in".
  const std::vector<Case> cases = {
      {"saved TXT2MIDI.000", "/home/me/.local/share/qel30g8", "/home/me",
       "saved TXT2MIDI.000 in ~/.local/share/qel30g8"},
      {"saved a.png", "/home/me", "/home/me", "saved a.png in ~"},
      {"saved a.png", "/home/me/x", "/home/me/", "saved a.png in ~/x"},
      {"saved a.png", "/home/me/x", "/home/me/./", "saved a.png in ~/x"},
      // Only whole names count: /home/meg is not below /home/me.
      {"saved a.png", "/home/meg/x", "/home/me", "saved a.png in /home/meg/x"},
      {"saved a.png", "/home/x", "/home/me", "saved a.png in /home/x"},
      {"saved a.png", "/tmp/run", "", "saved a.png in /tmp/run"},
      {"saved a.png", "/tmp/run", "/", "saved a.png in /tmp/run"},
      {"saved a.png", "/tmp/run", "relative/home", "saved a.png in /tmp/run"},
      {"saved a.png and b.mid", "", "/home/me", "saved a.png and b.mid"},
  };
  for (const Case& c : cases) {
    // The full text is left empty, so the expected title has to come from the brief text, the
    // folder and the home alone.
    const Announcement said{c.brief, "", c.folder};
    EXPECT_EQ(BriefInFolder(said, c.home), c.said) << c.folder << " with home " << c.home;
  }
}

}  // namespace
}  // namespace qel::io
