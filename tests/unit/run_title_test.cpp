// What the window's or the page's title and standard error tell the user.
#include "backends/common/run_title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/announcement.h"

namespace qel::platform {
namespace {

// The title is the program's name, then the message if there is one and otherwise the generator,
// then the states in a fixed order: replaying, paused, recording, capturing sound, muted, MIDI
// out. An empty part leaves no dash behind.
TEST(RunTitle, SaysWhatRunsOrWhatWasJustSaved) {
  struct Case {
    TitleParts parts;
    std::string title;
  };
  // A state is dropped only when the message already tells it. "capturing sound to
  // qel-sound-000.wav" with paused, recording and capturing_sound set keeps "paused - recording"
  // and loses "capturing sound", while "saved qel-shot-003.png" keeps "recording".
  const std::vector<Case> cases = {
      {{}, "The Zelvarine"},
      {{.generator = "Hopalong"}, "The Zelvarine - Hopalong"},
      {{.generator = "Mira", .paused = true}, "The Zelvarine - Mira - paused"},
      {{.generator = "KAM Torus", .recording = true}, "The Zelvarine - KAM Torus - recording"},
      {{.generator = "Julia", .paused = true, .recording = true, .capturing_sound = true,
        .muted = true},
       "The Zelvarine - Julia - paused - recording - capturing sound - muted"},
      {{.generator = "Mira", .message = "saved qel-shot-003.png"},
       "The Zelvarine - saved qel-shot-003.png"},
      {{.generator = "Mira", .message = "saved qel-shot-003.png", .recording = true},
       "The Zelvarine - saved qel-shot-003.png - recording"},
      {{.generator = "Mira", .message = "recording to TXT2MIDI.000", .recording = true},
       "The Zelvarine - recording to TXT2MIDI.000"},
      {{.message = "capturing sound to qel-sound-000.wav", .paused = true, .recording = true,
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
  };
  for (const Case& c : cases) EXPECT_EQ(RunTitleText(c.parts), c.title) << c.title;
}

// The brief form keeps only the last part of each path, the full form makes each path absolute and
// normalised. Both join the names alike: "and" before the last, commas between the earlier ones.
TEST(Announcement, NamesTheFilesBrieflyAndByWholePaths) {
  // Relative paths are expected to resolve against the working directory, which differs from run
  // to run, so it is read here instead of being written into the table.
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string verb;
    std::vector<std::string> paths;
    Announcement said;
  };
  // The test creates none of these files, so the result may not depend on their existing.
  // "/a/./b.mid" loses its dot and "sub/../qel-sound-000.wav" loses "sub/..".
  const std::vector<Case> cases = {
      {"saved",
       {"qel-shot-003.png"},
       {"saved qel-shot-003.png", "saved " + here + "/qel-shot-003.png"}},
      {"saved",
       {"TXT2MIDI.000", "TXT2MIDI.000.mid"},
       {"saved TXT2MIDI.000 and TXT2MIDI.000.mid",
        "saved " + here + "/TXT2MIDI.000 and " + here + "/TXT2MIDI.000.mid"}},
      {"saved", {"/a/b.wav", "/a/./b.mid", "c.txt"},
       {"saved b.wav, b.mid and c.txt", "saved /a/b.wav, /a/b.mid and " + here + "/c.txt"}},
      {"capturing sound to", {"sub/../qel-sound-000.wav"},
       {"capturing sound to qel-sound-000.wav",
        "capturing sound to " + here + "/qel-sound-000.wav"}},
  };
  for (const Case& c : cases) {
    const Announcement said = AnnounceFiles(c.verb, c.paths);
    EXPECT_EQ(said.brief, c.said.brief);
    EXPECT_EQ(said.full, c.said.full);
  }
}

}  // namespace
}  // namespace qel::platform
