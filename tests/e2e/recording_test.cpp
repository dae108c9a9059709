// Recording what is played: TXT2MIDI files from headless runs, and nothing lost on the way out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"
#include "tests/support/screen_text.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// Drives headless runs that start and stop a recording with the W key, then checks the TXT2MIDI
// files they leave. Most runs combine the options here with a key script through With, and
// EndsProperly tells whether a file was closed whole. The music log of the same run serves as the
// reference for the recorded notes and for the tones at the size limit. A new folder for each run
// keeps the file numbers predictable.
const std::vector<std::string> kRun = {"--headless", "--clock", "09:30:00.00",
                                        "--date",     "12-22-2026", "--music-log", "music.log"};

// Takes args by value, so the shared kRun stays unchanged and the caller can append further
// options to the result.
std::vector<std::string> With(std::vector<std::string> args, const std::string& keys) {
  args.insert(args.end(), {"--keys", keys});
  return args;
}

// Eight lines are the six before the first note plus the two end lines, so a recording without
// notes still passes. The size check comes first because back() and size() - 2 need those lines.
// Each line keeps its \r, since the file ends lines with \r\n.
bool EndsProperly(const std::vector<std::string>& lines) {
  return lines.size() >= 8 && lines.back() == "TrkEnd\r" &&
         lines[lines.size() - 2].find(" Meta TrkEnd\r") != std::string::npos;
}

TEST(Recording, NotesAreTheLoggedNotesOneAfterAnother) {
  WorkFolder folder;
  const RunResult r = folder.Run(With(kRun, "M W wait:3000 W Q"));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto text = Lines(folder.Read("TXT2MIDI.000"));
  ASSERT_TRUE(EndsProperly(text));
  EXPECT_EQ(text[0], "MFile 0 1 120\r");
  EXPECT_EQ(text[2].rfind("0 Meta TrkName \"Major      Mira fractal; a =", 0), 0u) << text[2];
  EXPECT_NE(text[2].find("Compression Factor = 1\"\r"), std::string::npos) << text[2];
  EXPECT_EQ(text[3], "0 Meta Copyright \"12-22-2026 by The Zelvarine v. 3.0\"\r");

  // The notes played while recording: the log's notes from W to W, x voice +36, y voice +24.
  std::vector<int> logged;
  for (const std::string& line : Lines(folder.Read("music.log"))) {
    const size_t at = line.find(" n=");
    // The blank before n= is part of the match, so the number starts three characters on; log
    // lines without a note are passed over.
    if (at != std::string::npos) logged.push_back(std::stoi(line.substr(at + 3)));
  }
  std::vector<int> recorded;
  // Each note takes an On line and an Off line, and i + 2 stops the loop before the two end lines.
  for (size_t i = 6; i + 2 < text.size(); i += 2) {
    // With 120 ticks to the quarter a sixteenth is 30 ticks: the third note goes on at 60 and off
    // at 89.
    const int time = 30 * int(recorded.size());
    EXPECT_EQ(text[i].rfind(" " + std::to_string(time) + "  On ch=2 n=", 0), 0u) << text[i];
    EXPECT_EQ(text[i + 1].rfind(" " + std::to_string(time + 29) + "  Off ch=2 n=", 0), 0u);
    recorded.push_back(std::stoi(text[i].substr(text[i].find("n=") + 2)));
  }
  // Without a least count, a recording with no notes would pass the loop below unchecked.
  ASSERT_GT(recorded.size(), 10u);
  ASSERT_LE(recorded.size(), logged.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    // Voices alternate from the first note: a logged n=40 is recorded as 76 at an even index and
    // as 64 at an odd one.
    EXPECT_EQ(recorded[i], logged[i] + (i % 2 == 0 ? 36 : 24)) << "note " << i;
  }
  EXPECT_TRUE(fs::exists(folder / "TXT2MIDI.000.mid"));
}

TEST(Recording, SizeLimitClosesTheFileAndSoundsTheSweep) {
  WorkFolder folder;
  const RunResult r = folder.Run(With(kRun, "W wait:2000 text:end.txt Q"));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string text = folder.Read("TXT2MIDI.000");
  EXPECT_GT(text.size(), 100000u);
  // The file may pass 100000 bytes by less than 200, which has to hold whatever is written past
  // the limit, the end lines included.
  EXPECT_LT(text.size(), 100200u);
  EXPECT_TRUE(EndsProperly(Lines(text)));
  std::vector<std::string> tones;
  for (const std::string& line : Lines(folder.Read("music.log"))) {
    if (line.find(" tone ") != std::string::npos) tones.push_back(line.substr(line.find("tone")));
  }
  // 29 tones from 1000 to 15000 fit even steps of 500: 14000 / 500 + 1.
  ASSERT_EQ(tones.size(), 29u);
  EXPECT_EQ(tones.front(), "tone 1000 0.1");
  EXPECT_EQ(tones.back(), "tone 15000 0.1");
  EXPECT_FALSE(fs::exists(folder / "TXT2MIDI.001")) << "later notes are dropped, not recorded";
  EXPECT_GT(fs::file_size(folder / "TXT2MIDI.000.mid"), 10000u) << "the sequencer file is there too";
  EXPECT_EQ(DumpText(folder.Read("end.txt"), 56, 65, 4), "    ") << "the Midi mark is blanked";
}

TEST(Recording, EveryWayOutClosesTheRecording) {
  const std::vector<std::string> ends = {"M W wait:1000 Esc", "M W wait:1000 Q", "M W wait:1000 Space Q",
                                         "M W wait:1000 F3 Q", "M W"};  // the last: script runs dry
  for (const std::string& keys : ends) {
    // A new folder for each script, so TXT2MIDI.000 can only come from this run.
    WorkFolder folder;
    const RunResult r = folder.Run(With(kRun, keys));
    ASSERT_EQ(r.exit_status, 0) << keys << r.err;
    EXPECT_TRUE(EndsProperly(Lines(folder.Read("TXT2MIDI.000")))) << keys;
  }
  WorkFolder folder;  // --max-seconds ends a recording still running
  std::vector<std::string> args = With(kRun, "M W");
  args.insert(args.end(), {"--max-seconds", "2"});
  ASSERT_EQ(folder.Run(args).exit_status, 0);
  EXPECT_TRUE(EndsProperly(Lines(folder.Read("TXT2MIDI.000"))));
}

TEST(Recording, NumbersSkipFilesInUseAndReuseEmptyOnes) {
  WorkFolder folder;
  { std::ofstream(folder / "TXT2MIDI.000"); }            // empty: free
  { std::ofstream(folder / "TXT2MIDI.001") << "keep"; }  // in use
  // The first W starts a recording in the empty 000 and the second closes it; the third starts
  // another, which passes over 001 to 002, and Q closes that one.
  const RunResult r = folder.Run(With(kRun, "M W wait:500 W wait:500 W wait:500 Q"));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(EndsProperly(Lines(folder.Read("TXT2MIDI.000"))));
  EXPECT_EQ(folder.Read("TXT2MIDI.001"), "keep");
  EXPECT_TRUE(EndsProperly(Lines(folder.Read("TXT2MIDI.002"))));
}

// A headless run names what it made by itself, as the window does: the recording when it begins
// and with its .mid when saved, and each shot: and text: file, one line each, by whole paths.
TEST(Recording, HeadlessRunNamesEveryFileItMade) {
  WorkFolder folder;
  // With 000 in use the recording must move to 001, and the messages have to name the number
  // really used.
  std::ofstream(folder / "TXT2MIDI.000") << "taken";
  const RunResult r = folder.Run({"--headless", "--clock", "09:30:00.00", "--keys",
                                  "M wait:300 W wait:500 shot:a.png text:b.txt W Q"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string at = folder.path().string() + "/";
  // Compares the whole error output, so an extra line or another order fails too; the recording is
  // saved last because its closing W comes after shot: and text:.
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "qel30g8: recording to " + at + "TXT2MIDI.001",
                              "qel30g8: saved " + at + "a.png",
                              "qel30g8: saved " + at + "b.txt",
                              "qel30g8: saved " + at + "TXT2MIDI.001 and " + at + "TXT2MIDI.001.mid",
                          }));
}

TEST(Recording, WriteFaultsAreSkippedQuietly) {
  {
    WorkFolder folder;  // every write fails with a full disk
    // /dev/full can be opened, but each write to it fails for lack of space, so the fault strikes
    // after the recording has begun.
    fs::create_symlink("/dev/full", folder / "TXT2MIDI.000");
    const RunResult r = folder.Run(With(kRun, "M W wait:1000 W Q"));
    EXPECT_EQ(r.exit_status, 0) << r.err;
  }
  {
    WorkFolder folder;  // a read-only folder
    // The owner keeps full access while group and others may only read and enter, so the run needs
    // another, unprivileged user to find the folder read-only.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    // The options are spelled out without kRun's --music-log, which would need a file created in
    // this read-only folder.
    const RunResult r = folder.RunUnprivileged(
        {"--headless", "--clock", "09:30:00.00", "--keys", "M W wait:1000 W Q"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_FALSE(fs::exists(folder / "TXT2MIDI.000"));
  }
  {
    WorkFolder folder;  // every number taken
    for (int i = 0; i <= 999; ++i) {
      // TXT2MIDI.999 is 12 characters and a closing zero, so 16 bytes hold each name.
      char name[16];
      std::snprintf(name, sizeof name, "TXT2MIDI.%03d", i);
      std::ofstream(folder / name) << "x";
    }
    const RunResult r = folder.Run(With(kRun, "M W wait:500 W Q"));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(folder.Read("TXT2MIDI.999"), "x");
  }
}

}  // namespace
}  // namespace qel::test
