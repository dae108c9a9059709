/*
 * Drives MidiOpen, MidiNote and MidiClose through a whole Program and reads back the text
 * recordings they leave as TXT2MIDI.nnn in the working folder. MidiOpen looks for a free number
 * from the one it is given, returns it, and writes the header together with the end lines. Each
 * MidiNote puts its On and Off lines before those end lines, so the file is whole between calls,
 * and MidiClose finishes it. The three share the state in p().midi, where the open file and its
 * name are also checked. Later tests take away room, names or permission, where the calls must
 * fail without a trace.
 */
#include "music/midi_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/sound/music_log.h"
#include "program/program.h"
#include "tests/support/files.h"
#include "tests/support/test_program.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The writer works in the working folder: every test gets a fresh empty one.
class MidiWriter : public ::testing::Test {
 protected:
  // The size-limit test looks at row 56 of the screen, so the mode and its 60 rows are set before
  // any test runs. The listener collects the music log lines, which is how sounds are noticed
  // here.
  void SetUp() override {
    p().screen().SetMode(io::ScreenMode::Vga640x480);
    p().screen().SetTextRows(60);
    p().sys.music().SetListener([this](const std::string& line) { sent_.push_back(line); });
  }
  // Ends a recording that a test left open. After a test that closed its own this does nothing.
  void TearDown() override { MidiClose(p()); }

  static io::Options Options() {
    io::Options options = test::TestOptions();
    options.date = io::Date{3, 7, 2024};
    return options;
  }
  Program& p() { return *t_; }
  static std::string Read(const std::string& name) { return test::ReadFile(name); }
  static void WriteFile(const std::string& name, const std::string& text) {
    test::WriteFile(name, text);
  }
  // The size is compared first because the subtraction is unsigned: for a text shorter than the
  // ending it would wrap, and compare would throw.
  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  // The track name is the two texts given to MidiOpen, joined with nothing between, so the padding
  // after "Major" comes from the caller. With 120 ticks to a quarter and 600000 microseconds for
  // each, a note's 30 ticks last 0.15 s.
  static constexpr const char* kHeader =
      "MFile 0 1 120\r\n"
      "MTrk\r\n"
      "0 Meta TrkName \"Major      Mira a=1\"\r\n"
      "0 Meta Copyright \"03-07-2024 by The Zelvarine v. 3.0\"\r\n"
      "0 TimeSig 4/4 24 8\r\n"
      "0 Tempo 600000\r\n";

  // Must stay ahead of t_: members are built in order and destroyed in reverse, so the program
  // starts and ends inside the temporary folder.
  const test::InTempFolder folder_;  // the writer works in the working folder
  test::TestProgram t_{Options()};
  Strings sent_;
};

TEST_F(MidiWriter, WritesTheWorkedExample) {
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "Mira a=1"), 0);
  EXPECT_EQ(p().midi.MidiFileName, "TXT2MIDI.000");
  MidiNote(p(), 72);
  MidiNote(p(), 60);
  MidiClose(p());
  EXPECT_FALSE(p().midi.file.is_open());
  // Note k, counted from 0, sounds from tick 30k to 30k + 29, and the end stands at 30 times the
  // number of notes: here 0 to 29, 30 to 59, then 60.
  EXPECT_EQ(Read("TXT2MIDI.000"), std::string(kHeader) +
                                      " 0  On ch=2 n=72 v=64\r\n"
                                      " 29  Off ch=2 n=72 v=64\r\n"
                                      " 30  On ch=2 n=60 v=64\r\n"
                                      " 59  Off ch=2 n=60 v=64\r\n"
                                      " 60  Meta TrkEnd\r\n"
                                      "TrkEnd\r\n");
}

// The track ends where the last note's step ends, never before an event already written.
TEST_F(MidiWriter, EndLineStandsAtTheEndOfTheLastStep) {
  struct Case {
    int notes;
    const char* end;
  };
  for (const Case& c : {Case{0, " 0  Meta TrkEnd\r\nTrkEnd\r\n"},
                        Case{1, " 29  Off ch=2 n=64 v=64\r\n 30  Meta TrkEnd\r\nTrkEnd\r\n"}}) {
    SCOPED_TRACE(std::to_string(c.notes) + " notes");
    const int16_t number = MidiOpen(p(), 0, "Major      ", "Mira a=1");
    for (int i = 0; i < c.notes; ++i) MidiNote(p(), 64);
    MidiClose(p());
    const std::string text = Read(p().midi.MidiFileName);
    // Both rounds share one folder, so the second finds 000 taken and gets 1. The note counts 0
    // and 1 happen to equal the numbers expected, and a new row would have to keep to that.
    EXPECT_EQ(number, c.notes);  // the second recording takes the next number
    EXPECT_TRUE(EndsWith(text, c.end)) << text;
  }
}

TEST_F(MidiWriter, NumberFieldsOfNegativeAndLargeValues) {
  MidiOpen(p(), 0, "Major      ", "");
  MidiNote(p(), -5);
  MidiNote(p(), 127);
  MidiClose(p());
  const std::string text = Read("TXT2MIDI.000");
  EXPECT_NE(text.find(" 0  On ch=2 n=-5 v=64\r\n 29  Off ch=2 n=-5 v=64\r\n"), std::string::npos);
  EXPECT_NE(text.find(" 30  On ch=2 n=127 v=64\r\n"), std::string::npos);
}

TEST_F(MidiWriter, QuotesAndBackslashesAreEscapedInTheTrackName) {
  MidiOpen(p(), 0, "HarmonicII", "say \"hi\" a\\b");
  MidiClose(p());
  EXPECT_NE(Read("TXT2MIDI.000").find("0 Meta TrkName \"HarmonicIIsay \\\"hi\\\" a\\\\b\"\r\n"),
            std::string::npos);
}

TEST_F(MidiWriter, FileNumbersCountUpWithinARun) {
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "a"), 0);
  MidiClose(p());
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "b"), 1);
  MidiClose(p());
  EXPECT_TRUE(fs::exists("TXT2MIDI.000"));
  EXPECT_TRUE(fs::exists("TXT2MIDI.001"));
  // 002 is free too, but the search only goes upwards from the number given.
  EXPECT_EQ(MidiOpen(p(), 7, "Major      ", "c"), 7);  // the search starts where it is told
  MidiClose(p());
  EXPECT_TRUE(fs::exists("TXT2MIDI.007"));
}

TEST_F(MidiWriter, EmptyFileIsOverwrittenAndNonEmptyOneSkipped) {
  WriteFile("TXT2MIDI.000", "");
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "Mira a=1"), 0);
  MidiClose(p());
  EXPECT_TRUE(Read("TXT2MIDI.000").starts_with(kHeader));

  // The first half left a recording under this name, so it is replaced by a single byte: enough to
  // make the name taken, and it must survive untouched.
  fs::remove("TXT2MIDI.000");
  WriteFile("TXT2MIDI.000", "x");
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "Mira a=1"), 1);
  MidiClose(p());
  EXPECT_EQ(Read("TXT2MIDI.000"), "x");
  EXPECT_TRUE(Read("TXT2MIDI.001").starts_with(kHeader));
}

TEST_F(MidiWriter, NoNameLeftPast999) {
  WriteFile("TXT2MIDI.998", "x");
  WriteFile("TXT2MIDI.999", "x");
  // With both last names taken the search runs out and returns 1000, which stands for no file. The
  // note and the close after it must do nothing, and the count of two shows that no file numbered
  // 1000 was made.
  EXPECT_EQ(MidiOpen(p(), 998, "Major      ", "t"), 1000);
  EXPECT_FALSE(p().midi.file.is_open());
  MidiNote(p(), 60);
  MidiClose(p());
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(MidiWriter, WithoutAnOpenFileNothingHappens) {
  MidiNote(p(), 60);
  MidiClose(p());
  EXPECT_TRUE(fs::is_empty("."));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(MidiWriter, SizeLimitClosesTheFileProperly) {
  p().state.MidiOn = 1;
  p().screen().Locate(56, 65);
  p().screen().Print("Midi", true);
  MidiOpen(p(), 0, "Major      ", "Mira a=1");
  int notes = 0;
  // The cap on notes turns a limit that does not work into a failed check instead of an endless
  // loop.
  while (p().midi.file.is_open() && notes < 10000) {
    // Pitches stay within 24 to 63, always two digits, so a note's lines grow only with the digits
    // of their ticks.
    MidiNote(p(), static_cast<int16_t>(24 + notes % 40));
    ++notes;
  }
  ASSERT_FALSE(p().midi.file.is_open());
  const std::string text = Read("TXT2MIDI.000");
  const std::string end = " " + std::to_string(30 * notes) + "  Meta TrkEnd\r\nTrkEnd\r\n";
  ASSERT_TRUE(EndsWith(text, end)) << text.substr(text.size() - 80);
  const std::size_t before_end = text.size() - end.size();
  EXPECT_GT(before_end, 100000u);
  // At five-digit ticks a note's two lines take 27 + 28 = 55 bytes, so stopping right after the
  // note that crossed the limit leaves fewer than 60 bytes over it.
  EXPECT_LT(before_end, 100000u + 60);  // the note that went past the limit was the last
  EXPECT_TRUE(EndsWith(text.substr(0, before_end),
                       " " + std::to_string(30 * notes - 1) + "  Off ch=2 n=" +
                           std::to_string(24 + (notes - 1) % 40) + " v=64\r\n"));

  // Closing at the limit sounds a rising sweep, from 1000 to 15000 in steps of 500, which makes 29
  // tones. Nothing else may have been sent, notes included.
  Strings sweep;
  for (int f = 1000; f <= 15000; f += 500) sweep.push_back(io::ToneLogText(f, 0.1));
  EXPECT_EQ(sweep.size(), 29u);
  EXPECT_EQ(sent_, sweep);

  // The panel mark is blanked without ending the line; the recording still counts as on.
  for (int c = 65; c <= 68; ++c) EXPECT_EQ(p().screen().CellCode(56, c), ' ');
  // The mark filled columns 65 to 68, so a character landing in 69 shows that the cursor was left
  // right behind the blanks.
  p().screen().Print("#", false);
  EXPECT_EQ(p().screen().CellCode(56, 69), '#');
  EXPECT_EQ(p().state.MidiOn, 1);

  // Later notes are dropped until the recording is stopped.
  MidiNote(p(), 60);
  // Closing once more must neither write a second set of end lines nor sound the sweep again.
  MidiClose(p());
  EXPECT_EQ(Read("TXT2MIDI.000"), text);
  EXPECT_EQ(sent_.size(), 29u);
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "next"), 1);
}

// Root ignores folder permissions, so the test drops to an unprivileged user for the open.
TEST_F(MidiWriter, ReadOnlyFolderFailsQuietly) {
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  const bool root = geteuid() == 0;
  // Only the effective user is changed, so root can be taken back below. Where the change fails
  // the test is skipped, since root could write to the folder anyway.
  if (root && seteuid(65534) != 0) {
    GTEST_SKIP() << "cannot drop privileges";
  }
  // The outcome is held in locals and checked after root is back, so the whole recording attempt
  // runs without privileges and the checks do not.
  const int16_t number = MidiOpen(p(), 0, "Major      ", "t");
  const bool open = p().midi.file.is_open();
  MidiNote(p(), 60);
  MidiClose(p());
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  // The number tried comes back even though no file was opened, so the result alone does not tell
  // whether a recording has begun; is_open does.
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(open);
  EXPECT_TRUE(fs::is_empty("."));
}

// A full disk: a note that does not fit leaves no trace, the end lines are always there, and the
// next note that fits is whole. Files may grow only a little past the header (even for root).
TEST_F(MidiWriter, AFullDiskLosesNotesButNeverTheEndLines) {
  MidiOpen(p(), 0, "Major      ", "Mira a=1");
  ASSERT_TRUE(p().midi.file.is_open());
  // The body is counted without the end lines: it equals the header alone, although the file
  // already holds the end lines too.
  const int64_t header_bytes = p().midi.file.body_bytes();
  ASSERT_EQ(header_bytes, int64_t(std::string(kHeader).size()));
  const std::string no_notes = std::string(kHeader) + " 0  Meta TrkEnd\r\nTrkEnd\r\n";
  EXPECT_EQ(Read("TXT2MIDI.000"), no_notes) << "whole from the start";

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // it lets the write fail with an error, as on a full disk.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges.
  struct rlimit limited = saved;
  limited.rlim_cur = static_cast<rlim_t>(no_notes.size() + 10);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The note would need 49 bytes: 23 for On, 25 for Off and one more digit in the end time.
  MidiNote(p(), 72);  // only 10 bytes more would fit
  const std::string after_lost_note = Read("TXT2MIDI.000");
  const int64_t body_after_lost_note = p().midi.file.body_bytes();
  // The limit holds for the whole process, so it is lifted before any check can fail and report.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(after_lost_note, no_notes);
  EXPECT_EQ(body_after_lost_note, header_bytes);

  MidiNote(p(), 60);
  MidiClose(p());
  // The lost note took no time either: the next one starts at tick 0, not 30.
  EXPECT_EQ(Read("TXT2MIDI.000"), std::string(kHeader) +
                                      " 0  On ch=2 n=60 v=64\r\n"
                                      " 29  Off ch=2 n=60 v=64\r\n"
                                      " 30  Meta TrkEnd\r\n"
                                      "TrkEnd\r\n");
  // Closing also leaves a second file beside the text, named after it with .mid added.
  EXPECT_TRUE(fs::exists("TXT2MIDI.000.mid"));
}

// Even the header does not fit: nothing is recorded, the file the recording made goes again, and
// an empty file that stood there before stays, free for later.
TEST_F(MidiWriter, NoRoomForTheHeaderLeavesNoFileOfItsOwn) {
  for (const bool stood_before : {false, true}) {
    SCOPED_TRACE(stood_before ? "an empty file stood there" : "nothing stood there");
    if (stood_before) std::ofstream("TXT2MIDI.000").close();
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "Mira a=1"), 0);
    const bool open = p().midi.file.is_open();
    MidiNote(p(), 60);
    MidiClose(p());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(open);
    // Only a file that MidiOpen itself made may be removed again; the empty one from before must
    // still be there, and still empty.
    EXPECT_EQ(fs::exists("TXT2MIDI.000"), stood_before);
    if (stood_before) {
      EXPECT_EQ(fs::file_size("TXT2MIDI.000"), 0u);
    }
    // Number 0 is free in both rounds, whether nothing or an empty file is left. The two files
    // made here are then removed, so the next round starts clean.
    EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "again"), 0);
    MidiClose(p());
    fs::remove("TXT2MIDI.000");
    fs::remove("TXT2MIDI.000.mid");
  }
}

TEST_F(MidiWriter, OpeningAgainFinishesTheOpenRecording) {
  MidiOpen(p(), 0, "Major      ", "a");
  MidiNote(p(), 60);
  // Getting 1 shows that the first file counts as taken, and its end at tick 30 that its one note
  // was kept and the recording finished without a MidiClose from the caller.
  EXPECT_EQ(MidiOpen(p(), 0, "Major      ", "b"), 1);
  MidiClose(p());
  EXPECT_TRUE(EndsWith(Read("TXT2MIDI.000"), " 30  Meta TrkEnd\r\nTrkEnd\r\n"));
}

}  // namespace
}  // namespace qel
