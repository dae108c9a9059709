// --journal and --replay headless: a session replayed gives everything again, exactly; a journal
// that is damaged or from another version is refused before anything plays, and so is one that
// would hang, run for ever or take all memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/run_program.h"
#include "tests/support/sanitizers.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// What a run leaves: its pictures, text, sound, log and recordings.
const std::vector<std::string> kOutputs = {"end.png",      "end.txt",          "music.log",
                                           "sound.wav",    "TXT2MIDI.000",     "TXT2MIDI.000.mid",
                                           "TXT2MIDI.001", "TXT2MIDI.001.mid"};
const std::vector<std::string> kOutputOptions = {
    "--screenshot", "end.png", "--text-dump", "end.txt", "--music-log", "music.log",
    "--wav",        "sound.wav"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A short session's journal: music, a recording and the final wait.
std::string ShortJournal() {
  WorkFolder source;
  const RunResult kept = source.Run({"--headless", "--clock", "12:00:00.00", "--journal", "j.txt",
                                     "--keys", "M W wait:300 Q wait:2000 Space"});
  EXPECT_EQ(kept.exit_status, 0) << kept.err;
  return source.Read("j.txt");
}

// The text with its first from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The journal's line that starts with the word, without its line end.
std::string LineOf(const std::string& journal, const std::string& word) {
  const size_t at = journal.find("\n" + word + " ");
  if (at == std::string::npos) return "";
  return journal.substr(at + 1, journal.find('\n', at + 1) - at - 1);
}

// A journal refused before anything plays: status 2, the reason said, and none of the outputs.
void ExpectRefused(const RunResult& r, const WorkFolder& folder, const char* says) {
  EXPECT_EQ(r.exit_status, 2) << r.err;
  EXPECT_EQ(r.err.rfind("qel30g8: cannot replay j.txt: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  for (const std::string& name : kOutputs) EXPECT_FALSE(fs::exists(folder / name)) << name;
}

TEST(Replay, GivesTheSessionAgainExactly) {
  WorkFolder session;
  // Generators, symmetry, music, recordings, texture, tempo, a new drawing (a re-seed), a pause and
  // the final wait, each lasting a while: the replay's sound and log keep their times.
  const std::string keys =
      "F3 @ M W wait:1500 T Home wait:1500 W Space wait:500 P wait:600 N W wait:700 Q wait:400 "
      "Space";
  const RunResult kept = session.Run(With({"--headless", "--clock", "12:00:00.00", "--date",
                                           "12-24-2026", "--journal", "j.txt", "--keys", keys},
                                          kOutputOptions));
  ASSERT_EQ(kept.exit_status, 0) << kept.err;
  const std::string journal = session.Read("j.txt");
  ASSERT_NE(journal.find("\nkey "), std::string::npos) << journal;

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("replay " + std::to_string(round));
    WorkFolder replay;
    Write(replay / "j.txt", journal);
    const RunResult r = replay.Run(With({"--headless", "--replay", "j.txt", "--journal", "again.txt"},
                                        kOutputOptions));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    for (const std::string& name : kOutputs) {
      ASSERT_TRUE(fs::exists(session / name)) << name;
      EXPECT_TRUE(replay.Read(name) == session.Read(name)) << name << " differs";
    }
    // The replay's own journal is the session's: the same reads, keys, times and end.
    EXPECT_EQ(replay.Read("again.txt"), journal);
  }
}

// The journal holds the tuning's texts: the replay sounds the same with the files gone, and a
// tuning made unreadable in the journal is refused as its damage.
TEST(Replay, ATunedSessionSoundsTheSameWithItsFilesGone) {
  WorkFolder session;
  Write(session / "third.scl", "! a just third\nthird\n2\n5/4\n2/1\n");
  Write(session / "keys.kbm", "0\n1\n84\n25\n34\n440\n0\n");
  const RunResult kept =
      session.Run(With({"--headless", "--clock", "12:00:00.00", "--journal", "j.txt", "--keys",
                        "F2 M wait:1500 Q", "--tuning", "third.scl", "--keyboard-map", "keys.kbm"},
                       kOutputOptions));
  ASSERT_EQ(kept.exit_status, 0) << kept.err;
  const std::string journal = session.Read("j.txt");
  EXPECT_NE(journal.find("\ntuning third.scl with keys.kbm\nscale ! a just third\\n\n"),
            std::string::npos)
      << journal;
  WorkFolder replay;
  Write(replay / "j.txt", journal);
  const RunResult r = replay.Run(
      With({"--headless", "--replay", "j.txt", "--journal", "again.txt"}, kOutputOptions));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(replay.Read("sound.wav") == session.Read("sound.wav"));
  EXPECT_EQ(replay.Read("again.txt"), journal);

  // Untuned, the same keys sound otherwise: the tuning is what the replay kept.
  WorkFolder untuned;
  ASSERT_EQ(untuned
                .Run(With({"--headless", "--clock", "12:00:00.00", "--keys", "F2 M wait:1500 Q"},
                          kOutputOptions))
                .exit_status,
            0);
  EXPECT_FALSE(untuned.Read("sound.wav") == session.Read("sound.wav"));

  WorkFolder damaged;
  Write(damaged / "j.txt", Replaced(journal, "scale 5/4\\n", "scale 0/4\\n"));
  ExpectRefused(damaged.Run(With({"--headless", "--replay", "j.txt"}, kOutputOptions)), damaged,
                "its tuning's scale: line 4:");
}

TEST(Replay, ADamagedOrForeignJournalIsRefusedBeforeAnythingPlays) {
  const std::string good = ShortJournal();
  auto replaced = [&](const std::string& from, const std::string& to) {
    return Replaced(good, from, to);
  };
  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
    const char* says;
  };
  const std::vector<Case> cases = {
      {"missing", "", "cannot read it"},
      {"cut short", good.substr(0, good.size() / 2), "it is damaged (line"},
      {"a strange line", replaced("\nkey ", "\nkex "), "it is damaged (line"},
      {"another version", replaced("version 3.0a ", "version 2.9 "), "was kept by version 2.9"},
      {"another engine", replaced(" engine ", " engine other-"), "with the random engine other-"},
      {"the earlier form", replaced("qel30g8 session journal 2\n", "qel30g8 session journal\n"),
       "it was kept in the journal's earlier form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    if (!c.text.empty()) Write(folder / "j.txt", c.text);
    ExpectRefused(folder.Run(With({"--headless", "--replay", "j.txt"}, kOutputOptions)), folder,
                  c.says);
  }
}

// Journals made to harm: each ends at once with its status, says why, and writes nothing.
TEST(Replay, AJournalMadeToHarmEndsPromptlyAndWritesNothing) {
  const std::string good = ShortJournal();
  const std::string end = LineOf(good, "end");
  const std::string wait = LineOf(good, "wait");
  ASSERT_FALSE(end.empty() || wait.empty()) << good;
  const std::string wait_read = wait.substr(0, wait.rfind(' '));
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes j.txt
    std::vector<std::string> more;              // options beside --replay j.txt
    const char* says;
  };
  auto text = [](const std::string& t) { return [t](const fs::path& at) { Write(at, t); }; };
  const std::vector<Case> cases = {
      {"an end a million million reads on",
       text(Replaced(good, end, "end 1000000000000 1")),
       {},
       "line "},
      {"reads of two minutes in a session of a second",
       text(Replaced(good, end, "end 1200000 1000000000")),
       {"--max-seconds", "5"},
       "a session of 0:00:01.00, too short for its reads and waits"},
      {"a million screenshots, each of them another file",
       [&](const fs::path& at) {
         std::string shots;
         for (int i = 0; i < 1'000'000; ++i) shots += "shot 1 0\n";
         Write(at, Replaced(good, "\nkey ", "\n" + shots + "key "));
       },
       {},
       "more than 1000 screenshots"},
      {"an end after a week",
       text(Replaced(good, end, end.substr(0, end.rfind(' ')) + " 604800000000001")),
       {},
       "a session longer than 168:00:00.00"},
      {"a wait of thirty years, with a sound file and a time limit",
       text(Replaced(good, wait, wait_read + " 1000000000000000000")),
       {"--wav", "sound.wav", "--max-seconds", "5"},
       "waits longer than 168:00:00.00"},
      {"a FIFO",
       [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       {},
       "it is not a regular file"},
      {"an endless stream",
       [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
       {},
       "it is not a regular file"},
      {"a terabyte after a good start",
       [&](const fs::path& at) {
         Write(at, good.substr(0, good.find("\nkey ") + 1));
         fs::resize_file(at, uintmax_t(1) << 40);
       },
       {},
       "it is larger than 16 MiB"},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, {}, "it is a folder"},
      {"an empty file", text(""), {}, "it is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    c.make(folder / "j.txt");
    std::vector<std::string> args = {ProgramPath().string()};
    // Memory stays small whatever the journal holds: a limit far below what reading it whole
    // would take (the address sanitizer reserves more than any such limit).
    if (!UnderAddressSanitizer()) args = {"prlimit", "--as=268435456", ProgramPath().string()};
    args.insert(args.end(), {"--headless", "--replay", "j.txt"});
    args.insert(args.end(), kOutputOptions.begin(), kOutputOptions.end());
    args.insert(args.end(), c.more.begin(), c.more.end());
    ExpectRefused(RunToEnd(args, folder.path(), {}, 60), folder, c.says);
  }
}

// A long wait within the limits: the replay says first how long the session lasts, and the time
// limit ends it within the wait, the sound file no longer than the limit.
TEST(Replay, TheTimeLimitHoldsWithinAReplayedWait) {
  const std::string good = ShortJournal();
  const std::string wait = LineOf(good, "wait");
  const std::string end = LineOf(good, "end");
  // A session of an hour: long enough to show, short enough not to fill the disk should the limit
  // fail. The wait makes up what the rest of the session does not.
  const int64_t hour_ns = 3'600'000'000'000;
  auto value = [](const std::string& line) { return std::stoll(line.substr(line.rfind(' ') + 1)); };
  const int64_t rest_ns = value(end) - value(wait);
  std::string journal = Replaced(good, wait,
                                 wait.substr(0, wait.rfind(' ')) + " " +
                                     std::to_string(hour_ns - rest_ns));
  journal =
      Replaced(journal, end, end.substr(0, end.rfind(' ')) + " " + std::to_string(hour_ns));
  WorkFolder folder;
  Write(folder / "j.txt", journal);
  const RunResult r = RunToEnd({ProgramPath().string(), "--headless", "--replay", "j.txt", "--wav",
                                "sound.wav", "--max-seconds", "5"},
                               folder.path(), {}, 120);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("qel30g8: replaying j.txt: a session of 1:00:00.00 ("), std::string::npos)
      << r.err;
  // 16-bit mono at 44100 Hz: five seconds and a header.
  EXPECT_LE(fs::file_size(folder / "sound.wav"), uintmax_t(5 * 44100 * 2 + 4096));
  EXPECT_GE(fs::file_size(folder / "sound.wav"), uintmax_t(4 * 44100 * 2));
}

// More screenshots than free names: as many as there are names, each other one said, and the run's
// status says an output failed. (A journal holds as many as there are names at most.)
TEST(Replay, ScreenshotsBeyondTheFreeNamesEndWithStatus3) {
  const std::string good = ShortJournal();
  const std::string first_key = LineOf(good, "key");
  const std::string read = first_key.substr(4, first_key.rfind(' ') - 4);
  std::string shots;
  for (int i = 0; i < 1000; ++i) shots += "shot " + read + " 0\n";
  WorkFolder folder;
  Write(folder / "j.txt", Replaced(good, first_key + "\n", first_key + "\n" + shots));
  // All but ten names taken already, so the run is quick.
  for (int n = 0; n < 990; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "qel-shot-%03d.png", n);
    Write(folder / name, "");
  }
  const RunResult r = folder.Run({"--headless", "--replay", "j.txt"});
  EXPECT_EQ(r.exit_status, 3) << r.err.substr(0, 2000);
  for (int n = 990; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "qel-shot-%03d.png", n);
    EXPECT_GT(fs::file_size(folder / name), 0u) << name;
  }
  EXPECT_NE(r.err.find("no free name"), std::string::npos) << r.err.substr(0, 2000);
}

}  // namespace
}  // namespace qel::test
