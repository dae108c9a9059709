// --tuning end to end: the sound file and the MIDI file of a tuned run sound the tuning, twelve
// equal steps sound as the untuned run does, and every tuning file refused ends the run before it
// starts, naming the file and the line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/midi_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/sound_analysis.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(QEL_SOURCE_DIR) / "tunings";
// Music at its quickest, a new drawing, the music again: a few dozen notes.
const std::vector<std::string> kMusicRun = {
    "--headless", "--clock", "12:00:00.00", "--keys", "F1 M wait:1500 Space wait:1500 Q",
    "--wav",      "s.wav",   "--midi",      "h.mid"};

// `args` is taken by value, so the shared `kMusicRun` stays as it is and each run gets its own
// longer list.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Signed distance in cents, positive when `a_hz` is the higher: 880 against 440 gives 1200. Both
// must be above zero for the logarithm.
double Cents(double a_hz, double b_hz) { return 1200 * std::log2(a_hz / b_hz); }

// Both members come from one run and share its time axis, so a note's seconds in `midi` locate its
// samples.
struct Heard {
  std::vector<int16_t> samples;
  MidiContent midi;
};

// The run's sound and MIDI file.
std::optional<Heard> HeardRun(const WorkFolder& folder, const std::vector<std::string>& more) {
  const RunResult run = folder.Run(With(kMusicRun, more));
  // The checks here are EXPECT, as gtest's ASSERT needs a void function; the test below 46 is what
  // turns a failure into nullopt for the caller's ASSERT_TRUE.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::optional<MidiContent> midi = ReadMidi(folder.Read("h.mid"));
  EXPECT_TRUE(midi);
  if (run.exit_status != 0 || !midi) return std::nullopt;
  return Heard{ReadSoundFile((folder / "s.wav").string()), std::move(*midi)};
}

// Each note's frequency measured in the sound file, in the middle of its sounding part.
double MeasuredHz(const Heard& heard, const MidiNote& note) {
  // Trims 10 ms off each end to keep the note's edges out of the count: a note from 1.0 s to 1.1 s
  // is measured over about 3528 samples from about sample 44541. A note must last more than 0.02
  // s, or the count would be negative before its conversion to size_t.
  const auto from = size_t((note.on_s + 0.01) * 44100);
  const auto count = size_t((note.off_s - note.on_s - 0.02) * 44100);
  return ZeroCrossingFrequency_hz(heard.samples, from, count, 44100);
}

TEST(TunedRun, NineteenStepsSoundInTheWavAndTheMidiWithinACent) {
  WorkFolder folder;
  const std::optional<Heard> heard =
      HeardRun(folder, {"--tuning", (kShipped / "19-edo.scl").string()});
  ASSERT_TRUE(heard);
  // Without enough notes the loop below would pass having checked little or nothing.
  ASSERT_GT(heard->midi.notes.size(), 20u);
  for (const MidiNote& note : heard->midi.notes) {
    SCOPED_TRACE("the note at " + std::to_string(note.on_s) + " s");
    // Counts scale steps from 440 Hz, so 880 gives 19; a note in the tuning lands on a whole
    // number. One step is 1200/19, about 63 cents, which makes the tolerance of 19/1200 step one
    // cent.
    const double steps = 19 * std::log2(note.heard_hz / 440);
    EXPECT_NEAR(steps, std::round(steps), 19.0 / 1200) << "the MIDI file's pitch off the tuning";
    EXPECT_NEAR(Cents(MeasuredHz(*heard, note), note.heard_hz), 0, 1) << "the sound's pitch";
  }
}

TEST(TunedRun, TwelveEqualStepsSoundWithinHalfACentOfTheUntunedRun) {
  // Each run has its own folder because both write s.wav and h.mid.
  WorkFolder untuned, tuned;
  std::string scale = "twelve\n12\n";
  // The ".0" matters: in a Scala file a pitch with a period is in cents, while a bare 100 would be
  // the ratio 100/1.
  for (int k = 1; k <= 12; ++k) scale += std::to_string(100 * k) + ".0\n";
  WriteFile(tuned / "12.scl", scale);
  const std::optional<Heard> a = HeardRun(untuned, {});
  const std::optional<Heard> b = HeardRun(tuned, {"--tuning", "12.scl"});
  ASSERT_TRUE(a && b);
  ASSERT_GT(a->midi.notes.size(), 20u);
  ASSERT_EQ(a->midi.notes.size(), b->midi.notes.size());
  for (size_t i = 0; i < a->midi.notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    const MidiNote &was = a->midi.notes[i], &now = b->midi.notes[i];
    EXPECT_EQ(was.key, now.key);
    EXPECT_NEAR(was.on_s, now.on_s, 1e-6);
    // The untuned run's sound is the reference for both the tuned MIDI pitch and, next, the tuned
    // sound.
    EXPECT_NEAR(Cents(now.heard_hz, MeasuredHz(*a, was)), 0, 0.5);
    EXPECT_NEAR(Cents(MeasuredHz(*b, now), MeasuredHz(*a, was)), 0, 0.5);
  }
}

TEST(TunedRun, ARefusedTuningEndsTheRunBeforeItStarts) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a scale missing", {"--tuning", "none.scl"}, "--tuning: none.scl: cannot read it"},
      {"a folder", {"--tuning", "."}, "--tuning: .: it is a folder"},
      {"a bad pitch", {"--tuning", "bad.scl"}, "--tuning: bad.scl: line 4:"},
      {"a map past the scale",
       {"--tuning", "good.scl", "--keyboard-map", "past.kbm"},
       "--tuning: past.kbm: line 8: degree 7 of a 2-note scale"},
      {"a map alone", {"--keyboard-map", "past.kbm"}, "--keyboard-map needs --tuning"},
      {"a form unknown", {"--tuning", "good.scl", "--tuning-midi", "cents"}, "bad value 'cents' for --tuning-midi (expected bend or mts)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    WriteFile(folder / "bad.scl", "! bad\nd\n2\n0/2\n2/1\n");
    WriteFile(folder / "good.scl", "d\n2\n3/2\n2/1\n");
    // The eighth line maps a key to degree 7, beyond the two notes of good.scl.
    WriteFile(folder / "past.kbm", "1\n1\n84\n25\n25\n440\n0\n7\n");
    const RunResult run = folder.Run(With({"--headless", "--wav", "s.wav"}, c.args));
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.err.find("qel30g8: " + c.says), std::string::npos) << run.err;
    // The folder is new for each case, so a sound file here could only come from this run.
    EXPECT_FALSE(fs::exists(folder / "s.wav"));
  }
}

}  // namespace
}  // namespace qel::test
