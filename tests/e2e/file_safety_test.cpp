// Files the program writes never destroy what was there, never go where the folder does not own
// them, and never stay half-written: recordings take only free names, outputs replace only
// regular files and appear whole, and a full disk or a failing output is said and reported in the
// exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "midi/standard_midi_file.h"
#include "tests/support/file_cases.h"
#include "tests/support/run_program.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kOutputFailedStatus = 3;

// At 12:00:00.00 the first drawing ends within a few hundredths, and its recording with it: the
// recordings here start in the drawing after it.
const std::vector<std::string> kRecord = {"--headless", "--clock", "12:00:00.00", "--date",
                                          "12-24-2026", "--keys",  "M wait:100 W wait:500 W Q"};

// The folder's listing without the names given.
std::map<std::string, std::string> Without(std::map<std::string, std::string> listing,
                                           const std::set<std::string>& names) {
  for (const std::string& name : names) listing.erase(name);
  return listing;
}

bool EndsWhole(const std::string& text) {
  return text.ends_with(" Meta TrkEnd\r\nTrkEnd\r\n") && ConvertMidiText(text).has_value();
}

TEST(FileSafety, RecordingTakesOnlyAbsentNamesAndEmptyRegularFiles) {
  struct Row {
    std::string what;
    std::function<bool(const fs::path&, const fs::path&)> make;  // at TXT2MIDI.000
    int number;  // where the recording goes
  };
  std::vector<Row> rows = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, 0},
      {"an empty regular file", [](const fs::path& at, const fs::path&) {
         std::ofstream{at};
         return true;
       }, 0},
      {"a file with content", [](const fs::path& at, const fs::path&) {
         std::ofstream{at} << "keep";
         return true;
       }, 1},
  };
  for (const NameCase& c : NotRegularFiles()) rows.push_back({c.what, c.make, 1});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WorkFolder folder;
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    if (!row.make(folder / "TXT2MIDI.000", outside)) {
      std::printf("skipped: cannot make %s here (needs root)\n", row.what.c_str());
      continue;
    }
    const auto before = Listing(folder.path());
    const RunResult r = folder.Run(kRecord);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string name = row.number == 0 ? "TXT2MIDI.000" : "TXT2MIDI.001";
    EXPECT_TRUE(EndsWhole(folder.Read(name)));
    EXPECT_TRUE(fs::is_regular_file(folder / (name + ".mid")));
    // Nothing else was made, changed or removed, inside the folder or outside it.
    EXPECT_EQ(Without(Listing(folder.path()), {name, name + ".mid"}), Without(before, {name}));
  }
}

// A folder standing at the name of the .mid or of a temporary file of old is never removed; the
// .mid that cannot be written is said, and the run's status tells it.
TEST(FileSafety, FoldersBesideARecordingAreKept) {
  WorkFolder folder;
  for (const char* name : {"TXT2MIDI.000.mid", "TXT2MIDI.000.mid.tmp"})
    fs::create_directory(folder / name);
  const RunResult r = folder.Run(kRecord);
  ASSERT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
  EXPECT_NE(r.err.find("TXT2MIDI.000.mid"), std::string::npos) << r.err;
  EXPECT_TRUE(EndsWhole(folder.Read("TXT2MIDI.000")));
  EXPECT_TRUE(fs::is_directory(folder / "TXT2MIDI.000.mid"));
  EXPECT_TRUE(fs::is_directory(folder / "TXT2MIDI.000.mid.tmp"));
  EXPECT_EQ(Listing(folder.path()).size(), 4u) << "the title program, the recording, two folders";
}

// Every kind of output, each at a name where something other than a regular file stands: none is
// written, each is said with its name and a reason, and the run's status says so.
TEST(FileSafety, OutputsReplaceNothingButARegularFile) {
  const std::vector<std::string> names = {"shot.png", "dump.txt", "music.log",
                                          "sound.wav", "now.png", "now.txt"};
  auto args_for = [&](const std::string& folder) {
    auto at = [&](int i) { return folder + names[i]; };
    return std::vector<std::string>{
        "--headless", "--clock", "12:00:00.00", "--screenshot", at(0), "--text-dump", at(1),
        "--music-log", at(2), "--wav", at(3), "--keys",
        "M wait:300 shot:" + at(4) + " text:" + at(5) + " Q"};
  };
  std::vector<NameCase> cases = NotRegularFiles();
  cases.push_back({"a folder that does not exist", nullptr});
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    bool made = true;
    for (const std::string& name : names) {
      if (c.make) made = made && c.make(folder / name, outside);
    }
    if (!made) {
      std::printf("skipped: cannot make %s here (needs root)\n", c.what.c_str());
      continue;
    }
    const auto before = Listing(folder.path());
    const RunResult r = folder.Run(args_for(c.make ? "" : "missing/"));
    EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
    for (const std::string& name : names) {
      EXPECT_NE(r.err.find("cannot write the"), std::string::npos);
      EXPECT_NE(r.err.find(name + ": "), std::string::npos) << name << "\n" << r.err;
    }
    EXPECT_EQ(Listing(folder.path()), before);
  }
}

TEST(FileSafety, OutputsReplaceAnOlderRegularFileWhole) {
  WorkFolder folder;
  for (const char* name : {"shot.png", "dump.txt", "music.log", "sound.wav"})
    std::ofstream(folder / name) << "older";
  const RunResult r = folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:300 Q",
                                  "--screenshot", "shot.png", "--text-dump", "dump.txt",
                                  "--music-log", "music.log", "--wav", "sound.wav"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(folder.Read("shot.png").substr(1, 3), "PNG");
  EXPECT_EQ(folder.Read("sound.wav").substr(0, 4), "RIFF");
  EXPECT_NE(folder.Read("dump.txt"), "older");
  EXPECT_NE(folder.Read("music.log").find(" n="), std::string::npos);
  EXPECT_EQ(Listing(folder.path()).size(), 5u) << "no temporary file left";
}

// Replacing works through the folder, but a file its owner made read-only is kept, as a write
// into it would fail (root may write anything, so the run is an unprivileged user's).
TEST(FileSafety, AReadOnlyOlderFileIsKept) {
  WorkFolder folder;
  fs::permissions(folder.path(), fs::perms::all);
  std::ofstream(folder / "keep.png") << "older";
  fs::permissions(folder / "keep.png", fs::perms::owner_read | fs::perms::group_read |
                                           fs::perms::others_read);
  const RunResult r =
      folder.RunUnprivileged({"--headless", "--keys", "Q", "--screenshot", "keep.png"});
  EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
  EXPECT_NE(r.err.find("keep.png: Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(folder.Read("keep.png"), "older");
}

TEST(FileSafety, OutputsThatCannotBeMadeInTheirFolderAreReported) {
  WorkFolder folder;
  const RunResult r = folder.Run({"--headless", "--keys", "Q", "--screenshot", "/proc/version"});
  EXPECT_EQ(r.exit_status, kOutputFailedStatus);
  EXPECT_NE(r.err.find("cannot write the screenshot /proc/version: no file can be made in /proc"),
            std::string::npos)
      << r.err;
}

// Thirty programs recording in one folder at once: thirty files, each the solo run's file.
TEST(FileSafety, ConcurrentRecordingsNeverShareAFile) {
  const std::vector<std::string> args = {"--headless", "--clock", "12:00:00.00", "--date",
                                         "12-24-2026", "--keys", "M wait:100 W wait:1500 W Q"};
  WorkFolder solo;
  ASSERT_EQ(solo.Run(args).exit_status, 0);
  const std::string expected = solo.Read("TXT2MIDI.000");
  const std::string expected_mid = solo.Read("TXT2MIDI.000.mid");
  ASSERT_TRUE(EndsWhole(expected));

  constexpr int kRuns = 30;
  WorkFolder shared;
  std::vector<int> statuses(kRuns, -1);
  {
    std::vector<std::jthread> runs;
    runs.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i)
      runs.emplace_back([&, i] { statuses[i] = shared.Run(args).exit_status; });
  }
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(statuses[i], 0) << "run " << i;
  for (int i = 0; i < kRuns; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TXT2MIDI.%03d", i);
    EXPECT_EQ(shared.Read(name), expected) << name;
    EXPECT_EQ(shared.Read(std::string(name) + ".mid"), expected_mid) << name;
  }
  EXPECT_EQ(Listing(shared.path()).size(), 1u + 2 * kRuns) << "30 pairs and the title program";
}

// A full disk: the old files stay as they were, nothing half-written is left, each output is said
// with the system's reason (not a sound library's guess), and the status is not 0.
TEST(FileSafety, AFullDiskKeepsTheOldFiles) {
  for (const char* sound : {"old.wav", "old.flac", "old.ogg"}) {
    SCOPED_TRACE(sound);
    WorkFolder folder;
    SmallDisk disk(folder.path(), 256);
    if (!disk.available()) GTEST_SKIP() << disk.why_not();
    for (const char* name : {"old.png", "old.txt", "old.log", sound, "now.png"})
      std::ofstream(folder / name) << "older";
    disk.Fill("filler");
    const auto before = Listing(folder.path());
    const RunResult r = folder.Run({"--headless", "--clock", "12:00:00.00", "--keys",
                                    "M wait:300 shot:now.png Q", "--screenshot", "old.png",
                                    "--text-dump", "old.txt", "--music-log", "old.log", "--wav",
                                    sound});
    EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
    EXPECT_EQ(Listing(folder.path()), before);
    for (const char* name : {"old.png", "old.txt", "old.log", sound, "now.png"})
      EXPECT_NE(r.err.find(std::string(name) + ": "), std::string::npos) << name << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    for (const char* guess : {"libsndfile", "decoder", "initiali"})
      EXPECT_EQ(r.err.find(guess), std::string::npos) << r.err;
  }
}

// Something not a regular file at the name of a recording's .mid: the recording is whole, what
// stands there is left alone, and the .mid, an output like any other, is said with its status.
TEST(FileSafety, AMidThatCannotBeWrittenBesideARecordingIsSaid) {
  for (const NameCase& c : NotRegularFiles()) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    if (!c.make(folder / "TXT2MIDI.000.mid", outside)) continue;
    const auto before = Listing(folder.path());
    const RunResult r = folder.Run(kRecord);
    EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
    EXPECT_NE(r.err.find("TXT2MIDI.000.mid: "), std::string::npos) << r.err;
    EXPECT_TRUE(EndsWhole(folder.Read("TXT2MIDI.000")));
    EXPECT_EQ(Without(Listing(folder.path()), {"TXT2MIDI.000"}), before);
  }
}

// A recording that fills the disk closes whole, quietly; the .mid that no longer fits is left out,
// said, and leaves nothing behind.
TEST(FileSafety, ARecordingThatFillsTheDiskEndsWhole) {
  WorkFolder folder;
  SmallDisk disk(folder.path(), 256);
  if (!disk.available()) GTEST_SKIP() << disk.why_not();
  disk.Fill("filler", 4096);
  const RunResult r =
      folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:100 W wait:10000 W Q"});
  const std::string at = folder.path().string() + "/";
  EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
  EXPECT_NE(r.err.find("TXT2MIDI.000.mid: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("qel30g8: recording to " + at + "TXT2MIDI.000\n"), 0u) << r.err;
  const std::string text = folder.Read("TXT2MIDI.000");
  EXPECT_TRUE(EndsWhole(text)) << text.substr(text.size() > 80 ? text.size() - 80 : 0);
  EXPECT_GT(text.size(), 1000u) << "notes were recorded up to the full disk";
  EXPECT_LE(text.size(), 4096u);
  EXPECT_EQ(Listing(folder.path()).size(), 3u) << "the title program, the filler, the recording";
}

// libsndfile is loaded by the first sound file, not at the start: where it cannot be loaded (here a
// damaged copy found first), a run without sound goes on as ever and a run with a sound file
// fails that output alone, as any other failing output is (the older file kept, the rest written).
TEST(FileSafety, ASoundLibraryThatCannotBeLoadedFailsOnlyTheSoundFile) {
  TempFolder libraries;
  WriteFile(libraries / QEL_SOUND_LIBRARY, "not a library\n");
  const std::vector<std::string> env = {"LD_LIBRARY_PATH=" + libraries.path().string()};
  const std::vector<std::string> run = {"--headless", "--clock", "12:00:00.00", "--keys",
                                        "M wait:300 Q", "--screenshot", "now.png"};
  {
    WorkFolder folder;
    const RunResult r = folder.Run(run, env);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "now.png"));
  }
  for (const char* sound : {"old.wav", "old.flac", "old.ogg"}) {
    SCOPED_TRACE(sound);
    WorkFolder folder;
    WriteFile(folder / sound, "older");
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--wav", sound});
    const RunResult r = folder.Run(args, env);
    EXPECT_EQ(r.exit_status, kOutputFailedStatus) << r.err;
    EXPECT_EQ(folder.Read(sound), "older");
    EXPECT_TRUE(fs::is_regular_file(folder / "now.png"));
    EXPECT_EQ(Listing(folder.path()).size(), 3u) << "the title program, the old sound, the shot";
    EXPECT_NE(r.err.find(std::string(sound) + ": libsndfile cannot be loaded: "),
              std::string::npos) << r.err;
  }
}

// A run that ends before its first drawing keeps no output: each earlier file of an output's name
// is left byte for byte, in both backends alike (they share the start and the end of a run).
TEST(FileSafety, ARunThatNeverStartsLeavesEveryEarlierOutputAsItWas) {
  struct Output {
    const char* option;
    const char* name;
  };
  const Output outputs[] = {
      {"--wav", "good.wav"},          {"--midi", "heard.mid"},  {"--music-log", "m.log"},
      {"--journal", "j.txt"},         {"--screenshot", "s.png"}, {"--text-dump", "t.txt"},
      {"--video", "v.mkv"},
  };
  for (const FailedStart& start : FailedStarts()) {
    for (const Output& output : outputs) {
      SCOPED_TRACE(std::string(start.what) + ", " + output.option);
      WorkFolder folder(false);
      start.make(folder.path());
      WriteFile(folder / output.name, std::string("an earlier ") + output.name + "\n");
      const auto before = Listing(folder.path());
      std::vector<std::string> args = {"--headless", "--keys", "M W wait:500 Q", output.option,
                                       output.name};
      args.insert(args.end(), start.args.begin(), start.args.end());
      const RunResult r = folder.Run(args);
      EXPECT_EQ(r.exit_status, start.exit_status) << r.err;
      EXPECT_EQ(Listing(folder.path()), before) << r.err;
    }
  }
}

// A disk full from the start: not even the recording's first lines fit, and the empty file it made
// goes again (quietly, as the recording's faults), so nothing is left of it.
TEST(FileSafety, ARecordingOnAFullDiskLeavesNoEmptyFile) {
  WorkFolder folder;
  SmallDisk disk(folder.path(), 256);
  if (!disk.available()) GTEST_SKIP() << disk.why_not();
  disk.Fill("filler");
  const RunResult r =
      folder.Run({"--headless", "--clock", "12:00:00.00", "--keys", "M wait:100 W wait:1000 W Q"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(folder / "TXT2MIDI.000"));
  EXPECT_EQ(Listing(folder.path()).size(), 2u) << "the title program, the filler";
}

// The title check looks at regular files only: a FIFO would hang the start for ever.
TEST(FileSafety, TitleProgramThatIsNoRegularFileIsCorrupt) {
  for (const NameCase& c : NotRegularFiles()) {
    if (!c.special) continue;  // links to files and folders: said as what they lead to
    SCOPED_TRACE(c.what);
    WorkFolder folder(false);
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    if (!c.make(folder / "QELTITLE.EXE", outside)) continue;
    const auto before = Listing(folder.path());
    const RunResult r = folder.Run({"--headless", "--keys", "Q"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "File QELTITLE.EXE is corrupt!\n");
    EXPECT_EQ(Listing(folder.path()), before);
  }
}

TEST(FileSafety, SpeedsTheClockCannotStepAreRefusedAndTheFastestEnds) {
  WorkFolder folder;
  for (const char* speed : {"3e9", "3000000000", "1000000001"}) {
    const RunResult r = folder.Run({"--headless", "--speed", speed, "--max-seconds", "0.001"});
    EXPECT_EQ(r.exit_status, 2) << speed;
    EXPECT_NE(r.err.find(speed), std::string::npos) << r.err;
  }
  const RunResult r =
      folder.Run({"--headless", "--speed", "1000000000", "--max-seconds", "0.0001"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
}  // namespace qel::test
