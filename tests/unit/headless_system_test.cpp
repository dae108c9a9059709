/*
 * Checks the headless machine, which runs on a virtual clock and takes its keys from a script.
 * Keyboard reads and sound move that clock, and it decides when a scripted key falls due, what
 * time of day the program sees and when the run is cut off. Once the run has quit, by the time
 * limit or by waiting for a key that will not come, reads give Esc. Further tests cover screen
 * dumps taken in step with the script, the session journal and the start of an outside title
 * program.
 */
#include "backends/headless/headless_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/screen_png.h"
#include "tests/support/files.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;

// The speed is in keyboard reads per virtual second, so the default of 1000 puts reads one
// millisecond apart, the same unit as the waits in a script. The clock starts at midnight unless a
// test sets it.
Options HeadlessOptions(const std::string& script, double speed = 1000) {
  Options options;
  options.headless = true;
  std::string error;
  auto items = ParseKeyScript(script, &error);
  EXPECT_TRUE(items.has_value()) << error;
  options.script = *items;
  options.speed = speed;
  options.clock_seconds = 0;
  return options;
}

// The number of reads (counting from 1) at which each non-empty key came, up to max_reads.
struct Delivery {
  int read;
  KeyText key;
  int64_t at_ns;
};
// Makes exactly max_reads reads and does not stop at Esc, so after the run has quit each further
// read adds another Esc to the list.
std::vector<Delivery> ReadAll(HeadlessSystem& system, int max_reads) {
  std::vector<Delivery> out;
  for (int i = 1; i <= max_reads; ++i) {
    KeyText key = system.ReadKey();
    if (!key.empty()) out.push_back({i, key, system.now_ns()});
  }
  return out;
}

using test::ReadFile;
using test::TempFolder;

TEST(HeadlessClock, ReadsAreOnePeriodApart) {
  struct Case {
    double speed;
    int64_t period_ns;
  };
  for (Case c : {Case{100, 10'000'000}, Case{10000, 100'000}, Case{1, 1'000'000'000}}) {
    HeadlessSystem system(HeadlessOptions("", c.speed));
    for (int i = 0; i < 5; ++i) {
      system.ReadKey();
      // The first read takes place at time 0, so n reads span n - 1 periods. At speed 100 the
      // period is 10 ms and the fifth read comes at 40 ms.
      EXPECT_EQ(system.now_ns(), i * c.period_ns) << "speed " << c.speed << " read " << i + 1;
    }
  }
}

TEST(HeadlessClock, TimeOfDayCountsHundredthsFromTheStartClock) {
  Options options = HeadlessOptions("", 100);
  options.clock_seconds = 12 * 3600 + 0.5;
  HeadlessSystem system(options);
  EXPECT_DOUBLE_EQ(system.TimeOfDaySeconds(), 43200.5);
  for (int i = 0; i < 4; ++i) system.ReadKey();  // reads at 0, 0.01, 0.02, 0.03 s
  EXPECT_DOUBLE_EQ(system.TimeOfDaySeconds(), 43200.53);
}

TEST(HeadlessClock, TimeOfDayRoundsDownAndWrapsAtMidnight) {
  Options options = HeadlessOptions("", 400);  // 2.5 ms per read
  options.clock_seconds = 86399.99;
  HeadlessSystem system(options);
  // The reads come at 0, 2.5, 5, 7.5 and 10 ms. Until 7.5 ms the time is cut down to the same
  // hundredth; at 10 ms it reaches 86400 and starts again from 0.
  const std::vector<double> expected = {86399.99, 86399.99, 86399.99, 86399.99, 0.0, 0.0, 0.0};
  for (size_t i = 0; i < expected.size(); ++i) {
    system.ReadKey();
    EXPECT_DOUBLE_EQ(system.TimeOfDaySeconds(), expected[i]) << "read " << i + 1;
  }
}

TEST(HeadlessClock, SoundMovesTheClockAndReadsDoNotCatchUp) {
  HeadlessSystem system(HeadlessOptions("", 1000));
  system.ReadKey();
  // The clock moves by the length passed in, even with no notes to play.
  system.sound_output().Play({}, 0.25);
  EXPECT_EQ(system.now_ns(), 250'000'000);
  EXPECT_DOUBLE_EQ(system.sound_output().NowSeconds(), 0.25);
  system.ReadKey();  // already later than one period after the last read: no extra wait
  EXPECT_EQ(system.now_ns(), 250'000'000);
  system.ReadKey();
  EXPECT_EQ(system.now_ns(), 251'000'000);
}

// At this speed a read moves the clock by 1000 ns, so a thousand reads end at 999 microseconds,
// just before the key falls due.
TEST(HeadlessClock, SpeedMaxMovesTheClockByATinyStepSoWaitsStillEnd) {
  Options options = HeadlessOptions("wait:1 a");
  options.speed_max = true;
  options.max_seconds = 0.01;
  HeadlessSystem system(options);
  for (int i = 0; i < 1000; ++i) system.ReadKey();
  EXPECT_EQ(system.now_ns(), 999 * 1000);  // the first read takes place at once
  system.sound_output().Play({}, 0.1);
  EXPECT_EQ(system.now_ns(), 100'000'000 + 999 * 1000);
  // Without sound the one-millisecond wait and the time limit end after enough reads.
  HeadlessSystem silent(options);
  int reads_until_key = 0;
  while (silent.ReadKey().empty()) ++reads_until_key;
  // The key is due at 1 ms, which is 1000 steps after the first read. Read 1001 delivers it, after
  // 1000 empty ones.
  EXPECT_EQ(reads_until_key, 1'000);
  // The script has no more keys, so the Esc that ends this loop can only come from the 10 ms
  // limit.
  while (silent.ReadKey() != kEscKey) {
  }
  EXPECT_GE(silent.now_ns(), 10'000'000);
}

// The sound in the middle moves the clock off the even spacing of reads, so the comparison covers
// both ways in which time passes.
TEST(HeadlessClock, SameOptionsSameClock) {
  auto run = [] {
    HeadlessSystem system(HeadlessOptions("a wait:3 b", 700));
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
      system.ReadKey();
      if (i == 20) system.sound_output().Play({}, 0.0123);
      times.push_back(system.TimeOfDaySeconds());
    }
    return times;
  };
  EXPECT_EQ(run(), run());
}

TEST(HeadlessScript, KeysFallDueAfterWaits) {
  struct Case {
    std::string script;
    std::vector<int> reads;  // read numbers that deliver, 1 ms per read
  };
  // Read n takes place at n - 1 ms, and a wait counts from the key before it. After a at 0 ms, a
  // wait of 2.5 is over at the read at 3 ms, which is read 4. Waits in a row add up, a read
  // delivers at most one key even when the wait is 0, and shot and text items use up no read.
  const std::vector<Case> cases = {
      {"a b c", {1, 2, 3}},
      {"a wait:100 b", {1, 101}},
      {"wait:10 a", {11}},
      {"wait:50 wait:50 a", {101}},
      {"a wait:0 b", {1, 2}},
      {"a wait:2.5 b", {1, 4}},
      {"shot:{dir}/s.png a wait:5 text:{dir}/t.txt b", {1, 6}},
  };
  TempFolder folder;
  for (Case c : cases) {
    // A script that names the folder must do so exactly twice, since both places are filled in
    // here. The loop takes each case by value so that it can be edited.
    if (size_t at; (at = c.script.find("{dir}")) != std::string::npos) {
      c.script.replace(at, 5, (folder / "").string());
      c.script.replace(c.script.find("{dir}"), 5, (folder / "").string());
    }
    HeadlessSystem system(HeadlessOptions(c.script, 1000));
    std::vector<int> reads;
    // The 300 reads go well past the last key at read 101, so equal lists also show that plain
    // reads after the end of the script bring nothing, not Esc.
    for (const Delivery& d : ReadAll(system, 300)) reads.push_back(d.read);
    EXPECT_EQ(reads, c.reads) << c.script;
  }
}

TEST(HeadlessScript, KeysComeInOrderWithTheirCodes) {
  HeadlessSystem system(HeadlessOptions("M Esc F3 code:178 Ctrl+5", 1000));
  std::vector<KeyText> keys;
  for (const Delivery& d : ReadAll(system, 10)) keys.push_back(d.key);
  EXPECT_EQ(keys, (std::vector<KeyText>{KeyText::Char('M'), KeyText::Char(27),
                                        KeyText::Extended(61), KeyText::Char(178),
                                        KeyText::Extended(143)}));
}

TEST(HeadlessScript, WaitKeyJumpsToTheNextKeyThenQuits) {
  HeadlessSystem system(HeadlessOptions("a wait:1000 b", 1000));
  EXPECT_EQ(system.WaitKey(), KeyText::Char('a'));
  EXPECT_EQ(system.now_ns(), 0);
  // No reads are needed in between: the clock jumps straight to the time the key is due, one
  // second after a.
  EXPECT_EQ(system.WaitKey(), KeyText::Char('b'));
  EXPECT_EQ(system.now_ns(), 1'000'000'000);
  EXPECT_FALSE(system.quit_requested());
  // With the script used up a wait could never end, so it asks to quit and returns Esc, and so
  // does every later call here.
  EXPECT_EQ(system.WaitKey(), kEscKey);  // nothing left to come
  EXPECT_TRUE(system.quit_requested());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(system.ReadKey(), kEscKey);
  EXPECT_EQ(system.WaitKey(), kEscKey);
}

TEST(HeadlessScript, WaitKeyWithNoScriptQuitsAtOnce) {
  HeadlessSystem system(HeadlessOptions("", 1000));
  EXPECT_EQ(system.WaitKey(), kEscKey);
  EXPECT_TRUE(system.quit_requested());
  EXPECT_EQ(system.ReadKey(), kEscKey);
}

TEST(HeadlessScript, MaxSecondsEndsTheRunWithEsc) {
  Options options = HeadlessOptions("wait:80 a", 1000);
  options.max_seconds = 0.05;
  HeadlessSystem system(options);
  std::vector<Delivery> got = ReadAll(system, 60);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().read, 51);  // the read at 50 ms
  EXPECT_EQ(got.front().key, kEscKey);
  // The reads from 51 to 60 are ten, each giving Esc; the scripted key at 80 ms is never reached.
  EXPECT_EQ(got.size(), 10u);  // and every read after it
  EXPECT_TRUE(system.quit_requested());
}

TEST(HeadlessScript, MaxSecondsDefaultsToAMinuteAndCapsWaitKey) {
  HeadlessSystem system(HeadlessOptions("wait:600000 a", 1000));
  EXPECT_EQ(system.WaitKey(), kEscKey);
  // The key is due after 600 seconds, but the jump stops at the limit.
  EXPECT_EQ(system.now_ns(), 60'000'000'000);
}

TEST(HeadlessScript, ShotAndTextWriteTheScreenWhenReached) {
  TempFolder folder;
  HeadlessSystem system(HeadlessOptions(
      "text:" + (folder / "before.txt").string() + " M shot:" + (folder / "after.png").string(), 1000));
  Screen& screen = system.screen();
  screen.SetMode(ScreenMode::Vga640x480);
  screen.Locate(1, 1);
  screen.Print("HELLO", false);

  EXPECT_EQ(system.ReadKey(), KeyText::Char('M'));  // the text dump comes first, in the same read
  EXPECT_EQ(ReadFile(folder / "before.txt").substr(0, 5), "HELLO");
  EXPECT_FALSE(fs::exists(folder / "after.png"));  // the shot waits for the program's answer
  // Drawn between the two reads, as a program would answer the key. The shot is taken at the next
  // read and so must contain this pixel.
  screen.SetPixel(3, 4, 12);
  EXPECT_TRUE(system.ReadKey().empty());
  auto png = ReadPng(folder / "after.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 480);
  EXPECT_EQ(png->pixels[4 * 640 + 3], 12);
}

TEST(HeadlessFinish, WritesTheLastGraphicsScreen) {
  TempFolder folder;
  Options options = HeadlessOptions("");
  options.screenshot = folder / "end.png";
  options.text_dump = folder / "end.txt";
  HeadlessSystem system(options);
  Screen& screen = system.screen();
  screen.SetMode(ScreenMode::Vga640x480);
  screen.SetPixel(10, 20, 9);
  screen.Locate(2, 3);
  screen.Print("Hit", false);
  // Finish must save the graphics screen as it was before this switch, both the pixels and the
  // text.
  screen.SetMode(ScreenMode::Text80x25);  // the end of a run leaves graphics
  system.Finish();

  auto png = ReadPng(folder / "end.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->height, 480);
  EXPECT_EQ(png->pixels[20 * 640 + 10], 9);
  std::string text = ReadFile(folder / "end.txt");
  size_t second_line = text.find('\n') + 1;
  // Print began at column 3, counted from 1, so two blanks come before the word.
  EXPECT_EQ(text.substr(second_line, 5), "  Hit");
}

// Every journal the program keeps can be replayed: screenshots beyond the names a replay has for
// them are not kept.
TEST(HeadlessJournal, KeepsNoMoreScreenshotsThanAReplayCanSave) {
  HeadlessSystem system(HeadlessOptions(""));
  system.ReadKey();
  // Asks for five shots more than the limit; the extra ones are dropped, and the journal text must
  // still parse.
  for (int64_t i = 0; i < kMaxJournalShots + 5; ++i) system.JournalScreenshot(false);
  const SessionJournal journal = system.Journal();
  EXPECT_EQ(int64_t(journal.shots.size()), kMaxJournalShots);
  std::string error;
  EXPECT_TRUE(ParseJournal(JournalText(journal), &error)) << error;
}

class TitleProgram : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& content, mode_t mode) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its mode is set and it is run.
    std::ofstream(folder_ / name, std::ios::binary) << content;
    chmod((folder_ / name).c_str(), mode);
  }
  TempFolder folder_;
  HeadlessSystem system_{HeadlessOptions("")};
};

TEST_F(TitleProgram, RunsWithoutAShellAndIsToldTheRunIsHeadless) {
  const std::string seen = folder_ / "seen";
  // The script writes the variable it was given to a file. Reading that file straight after the
  // call also proves that the call waits for the program to end.
  Write("title", "#!/bin/sh\necho \"$QEL_TITLE_HEADLESS\" > '" + seen + "'\n", 0755);
  std::string error;
  EXPECT_TRUE(system_.RunTitleProgram(folder_ / "title", &error)) << error;
  EXPECT_EQ(ReadFile(seen), "1\n");  // and it had ended when the call returned
}

TEST_F(TitleProgram, FailuresToStartAreReported) {
  struct Case {
    std::string name;
    std::string content;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"zeros", std::string(49718, '\0'), 0755},      // right size, not a program
      {"not-executable", "#!/bin/sh\nexit 0\n", 0644},
  };
  for (const Case& c : cases) Write(c.name, c.content, c.mode);
  // The last name is never written, so the list covers a file that cannot be loaded, one without
  // execute permission and one that does not exist. Each error must name the path.
  for (const std::string name : {"zeros", "not-executable", "missing"}) {
    std::string error;
    EXPECT_FALSE(system_.RunTitleProgram(folder_ / name, &error)) << name;
    EXPECT_NE(error.find(folder_ / name), std::string::npos) << name << ": " << error;
  }
}

}  // namespace
}  // namespace qel::io
